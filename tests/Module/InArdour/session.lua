-- Drives Ardour's headless Lua session (ardour7-lua) the way a user works with Tarrabel:
-- a MIDI track with the plug-in, one note in a MIDI region, every factory preset loaded
-- through Ardour's own preset calls (VST 3: the plug-in's program; LV2: the bundle's preset),
-- its values read back and the track bounced through the
-- plug-in, then the last preset reloaded, its OUTPUT changed and the session saved; a
-- second run reopens the saved session (Ardour 7.3 cannot start its engine again in the
-- process that closed a session). The test program prepends the globals PLUGIN_TYPE ("VST3"
-- or "LV2"), REOPEN (false: the first run), SESSION_FOLDER, PRESETS (the preset labels, in
-- order), LAST_PRESET (the one saved) and SAVED_OUTPUT (its OUTPUT in dB), and reads the
-- tab-separated lines this prints:
--   listed <TAB> label <TAB> URI   (an entry of Ardour's preset box for a factory preset)
--   value <TAB> preset <TAB> parameter title <TAB> plain value
--   text <TAB> preset <TAB> parameter title <TAB> the value as Ardour prints it with the
--        parameter's own format (LV2: its unit's units:render), when it has one
--   bounce <TAB> preset <TAB> left file <TAB> right file
--   current <TAB> preset <TAB> the label of Ardour's current preset after loading it
--   reopened-preset <TAB> label    (then value and bounce lines for "reopened")
--   done
local rate = 48000
local bounceLength = 2 * rate  -- as tarrabel-render renders by default

local function emit(...)
    print(table.concat({...}, "\t"))
    io.stdout:flush()
end

local function fail(message)
    emit("error", message)
    io.stdout:flush()
    os.exit(3)
end

local function tarrabelInsert(track)
    local processor = track:nth_plugin(0)
    if processor:isnil() then fail("the track has no plug-in") end
    return processor:to_insert()
end

-- Every control Ardour lists: LV2 plug-ins count all their ports as parameters, so the n-th
-- control is looked up first.
local function emitValues(label, insert)
    local plugin = insert:plugin(0)
    for n = 0, plugin:parameter_count() - 1 do
        -- Lua gets a C++ reference argument back in the table after the result.
        local port, arguments = plugin:nth_parameter(n, false)
        if not arguments[2] then break end
        local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, n, false)
        emit("value", label, plugin:parameter_label(port), string.format("%.9g", value))
        local _, descriptor = plugin:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
        local format = descriptor[2].print_fmt
        if format ~= "" then
            emit("text", label, plugin:parameter_label(port), string.format(format, value))
        end
    end
end

-- The track through the plug-in (not its fader or panner), one file per channel.
local function emitBounce(label, track, insert)
    local region = track:bounce_range(0, bounceLength, ARDOUR.InterThreadInfo(), insert, true,
                                      "bounce")
    if region:isnil() then fail("the bounce of " .. label .. " failed") end
    emit("bounce", label, region:source(0):to_filesource():path(),
         region:source(1):to_filesource():path())
end

local function create()
    -- A new session with the plug-in on a MIDI track.
    if not create_session(SESSION_FOLDER, "tarrabel", rate) then fail("create_session failed") end
    local type = PLUGIN_TYPE == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
    local info = ARDOUR.LuaAPI.new_plugin_info("Tarrabel", type)
    if info:isnil() then fail("Ardour does not know Tarrabel as " .. PLUGIN_TYPE) end
    local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
        ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Kick",
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
    if tracks:size() ~= 1 then fail("new_midi_track failed") end
    local track = tracks:front()
    local insert = tarrabelInsert(track)

    -- One note (36, velocity 127, one beat) at the start: Lua cannot make an empty MIDI region
    -- directly, a bounce of the empty track before the plug-in makes one.
    local notes = track:bounce_range(0, bounceLength, ARDOUR.InterThreadInfo(),
                                     ARDOUR.LuaAPI.nil_proc(), false, "notes"):to_midiregion()
    if notes:isnil() then fail("no MIDI region") end
    local model = notes:midi_source(0):model()
    local command = model:new_note_diff_command("kick")
    command:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(0, 0), Temporal.Beats(1, 0), 36, 127))
    model:apply_command(Session, command)
    track:playlist():add_region(notes, Temporal.timepos_t(0), 1, false, 0, 0, false)
    -- The playlist's MIDI reaches the disk reader after the change has been handled: a bounce
    -- up to the plug-in first, and a moment for the butler.
    track:bounce_range(0, bounceLength, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "check")
    sleep(1)

    local plugin = insert:plugin(0)
    -- A VST 3 plug-in's programs are "VST3-P:<class id>:<number, 4 digits>" (its preset files
    -- would be "VST3-S:<class id>:<file name>"); an LV2 plug-in's presets are found by label.
    local function factoryPreset(number, label)
        if PLUGIN_TYPE ~= "VST3" then return plugin:preset_by_label(label) end
        return plugin:preset_by_uri(string.format("VST3-P:%s:%04d", plugin:unique_id(), number - 1))
    end
    -- A VST 3 program's values reach the plug-in as host edits, which Ardour's bounce plays
    -- from its second run on: one bounce first lets them land.
    local function load(preset, name, settle)
        if preset == nil or not preset.valid then fail("Ardour lists no preset " .. name) end
        if not plugin:load_preset(preset) then fail("Ardour could not load " .. name) end
        emit("current", name, plugin:last_preset().label)
        emitValues(name, insert)
        -- An LV2 plug-in still rings with the last bounce's tail unless enough of the engine's
        -- own cycles ran since (a matter of timing); activating it again starts the bounce
        -- from silence, as the render does.
        if PLUGIN_TYPE == "LV2" then
            insert:deactivate()
            insert:activate()
        end
        if settle then
            track:bounce_range(0, rate, ARDOUR.InterThreadInfo(), insert, true, "settle")
        end
        emitBounce(name, track, insert)
    end
    -- What Ardour's preset box lists for each factory preset. Its Lua has no call that lists a
    -- plug-in's presets, so each entry the box could hold is asked for: the preset by label
    -- (the first in URI order), a preset file of that name in Ardour's VST 3 preset folders,
    -- and a program past the last.
    for number, label in ipairs(PRESETS) do
        for _, preset in ipairs({plugin:preset_by_label(label),
                                 plugin:preset_by_uri("VST3-S:" .. plugin:unique_id() .. ":" .. label)}) do
            if preset ~= nil and preset.valid then emit("listed", preset.label, preset.uri) end
        end
    end
    local extra = factoryPreset(#PRESETS + 1, "")
    if PLUGIN_TYPE == "VST3" and extra ~= nil and extra.valid then emit("listed", extra.label, extra.uri) end

    for number, label in ipairs(PRESETS) do
        load(factoryPreset(number, label), label, PLUGIN_TYPE == "VST3")
    end

    for number, label in ipairs(PRESETS) do
        if label == LAST_PRESET then load(factoryPreset(number, label), "reloaded", true) end
    end
    -- The producer's change after the preset: OUTPUT, played once before the save.
    for n = 0, plugin:parameter_count() - 1 do
        local port, arguments = plugin:nth_parameter(n, false)
        if arguments[2] and plugin:parameter_label(port) == "Output" then
            if not ARDOUR.LuaAPI.set_plugin_insert_param(insert, n, SAVED_OUTPUT) then
                fail("Ardour refused OUTPUT")
            end
        end
    end
    track:bounce_range(0, rate, ARDOUR.InterThreadInfo(), insert, true, "settle")
    emitBounce("saved", track, insert)
    if Session:save_state("", false, false, false, false, false) ~= 0 then fail("save_state failed") end
    close_session()
end

local function reopen()
    -- The saved session, in a process of its own.
    if not load_session(SESSION_FOLDER, "tarrabel") then fail("load_session failed") end
    local track = Session:route_by_name("Kick"):to_track()
    if track:isnil() then fail("the reopened session has no track Kick") end
    local insert = tarrabelInsert(track)
    emit("reopened-preset", insert:plugin(0):last_preset().label)
    emitValues("reopened", insert)
    if PLUGIN_TYPE == "VST3" then
        track:bounce_range(0, rate, ARDOUR.InterThreadInfo(), insert, true, "settle")
    end
    emitBounce("reopened", track, insert)
    close_session()
end

if REOPEN then reopen() else create() end
emit("done")
