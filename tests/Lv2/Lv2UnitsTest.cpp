// The LV2 ports' units as hosts read them through lilv (Ardour prints a value with its unit's
// units:render format): for one port of each unit, the text of a value against the VST 3
// controller's text of the same value.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/units/units.h>

#include <cstdio>
#include <string>

#include "Core/Parameters.h"
#include "Lv2Host.h"
#include "Vst3/Controller.h"

namespace tarrabel::test {
namespace {

// The port's value printed with its unit's render format, as Ardour prints it; empty when
// the port has no unit with one.
std::string renderedByHost(unsigned param, double value) {
    LilvWorld* world = Lv2World::shared().world();
    const LilvPlugin* plugin = Lv2World::shared().plugin();
    LilvNode* symbol = lilv_new_string(world, lv2::controlPorts()[param].symbol);
    LilvNode* unitKey = lilv_new_uri(world, LV2_UNITS__unit);
    LilvNode* renderKey = lilv_new_uri(world, LV2_UNITS__render);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
    LilvNodes* units = port != nullptr ? lilv_port_get_value(plugin, port, unitKey) : nullptr;
    std::string text;
    if (units != nullptr && lilv_nodes_size(units) == 1) {
        LilvNode* render = lilv_world_get(world, lilv_nodes_get_first(units), renderKey, nullptr);
        if (render != nullptr) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, lilv_node_as_string(render), value);
            text = buffer;
        }
        lilv_node_free(render);
    }
    lilv_nodes_free(units);
    lilv_node_free(renderKey);
    lilv_node_free(unitKey);
    lilv_node_free(symbol);
    return text;
}

std::string vst3Text(unsigned param, double plainValue) {
    auto* controller = new Controller;
    controller->initialize(nullptr);
    Steinberg::Vst::String128 text{};
    controller->getParamStringByValue(param, normalized(param, plainValue), text);
    controller->terminate();
    controller->release();
    std::string ascii;
    for (const Steinberg::char16* c = text; *c != 0; ++c) ascii.push_back(static_cast<char>(*c));
    // A bare number's text ends in the blank that would stand before a unit.
    while (!ascii.empty() && ascii.back() == ' ') ascii.pop_back();
    return ascii;
}

struct UnitCase {
    unsigned param;
    double plainValue;
    const char* text;      // what both formats show
    const char* vst3Text;  // the VST 3 text where it differs
};

// Every unit of the table once, integers without decimals; Hz keeps Hz from 1 kHz on, where
// the VST 3 text switches to kHz.
constexpr UnitCase unitCases[] = {
    {layerParam(kickA, levelOffset), -6, "-6.0 dB", nullptr},
    {masterDriveIndex, 2, "2.0 dB", nullptr},
    {layerParam(kickA, pitchOffset), 52, "52 Hz", nullptr},
    {layerParam(kickA, toneOffset), 6500, "6500 Hz", "6.50 kHz"},
    {layerParam(kickB, pitchSweepOffset), 41, "41 st", nullptr},
    {layerParam(kickA, attackOffset), 0.5, "0.5 ms", nullptr},
    {layerParam(kickA, decayOffset), 430, "430 ms", nullptr},
    {layerParam(kickA, clickAmountOffset), 20, "20 %", nullptr},
    {rumbleDecayIndex, 0.7, "0.7 s", nullptr},
    {layerParam(kickA, phaseOffset), 180, "180 deg", nullptr},
    {bitDepthIndex, 12, "12 bit", nullptr},
    {layerParam(kickA, decayCurveOffset), 1, "1.0", nullptr},
};

TEST(Lv2Units, PortsPrintTheirValuesAsTheVst3ControllerDoes) {
    for (const UnitCase& c : unitCases) {
        SCOPED_TRACE(paramTitle(c.param));
        EXPECT_EQ(renderedByHost(c.param, c.plainValue), c.text);
        EXPECT_EQ(vst3Text(c.param, c.plainValue), c.vst3Text != nullptr ? c.vst3Text : c.text);
    }
}

}  // namespace
}  // namespace tarrabel::test
