// tarrabel-render's options and examples, from the same table as its --help and man page.
#include <string>

#include "Html.h"
#include "ManualSections.h"
#include "options/RenderOptions.h"

namespace tarrabel::manual {

std::string renderToolSection() {
    std::string html;
    std::string group;
    for (const OptionSpec& option : renderOptions()) {
        if (group != option.group) {
            if (!group.empty()) html += "</dl>\n";
            group = option.group;
            html += "<h4>" + escaped(group) + "</h4>\n<dl class=\"options\">\n";
        }
        std::string names = option.names;
        for (std::size_t comma = names.find(','); comma != std::string::npos;
             comma = names.find(',', comma + 2))
            names.replace(comma, 1, ", ");
        std::string term = names;
        if (*option.valueName != '\0') term += std::string(" ") + option.valueName;
        html += "<dt id=\"option-" + anchorOf(longName(option)) + "\"><code>" + escaped(term) +
                "</code></dt><dd>" + escaped(helpWithDefault(option)) + "</dd>\n";
    }
    if (!group.empty()) html += "</dl>\n";
    html += "<h4>Examples</h4>\n<dl class=\"examples\">\n";
    for (const ExampleSpec& example : renderExamples())
        html += "<dt>" + escaped(example.what) + "</dt><dd><pre>" + escaped(example.command) +
                "</pre></dd>\n";
    html += "</dl>\n";
    return html;
}

}  // namespace tarrabel::manual
