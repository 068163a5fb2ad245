// The manual's generated sections: the parameter reference says what the parameter table
// says, format blocks are kept or dropped, the contents list every heading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "Html.h"
#include "ManualDocument.h"
#include "ManualSections.h"

namespace tarrabel::manual {
namespace {

// The text of the first cell of class `cls` after `from`, or "" when there is none.
std::string cell(const std::string& html, std::size_t from, const std::string& cls) {
    const std::size_t at = html.find("<td class=\"" + cls + "\"", from);
    if (at == std::string::npos) return "";
    const std::size_t start = html.find('>', at) + 1;
    return html.substr(start, html.find("</td>", start) - start);
}

TEST(ParameterSection, EveryParameterOnceWithTheTablesRangeDefaultAndUnit) {
    const std::string html = parameterSection();
    for (unsigned index = 0; index < paramCount; ++index) {
        SCOPED_TRACE(paramTitle(index));
        const std::string id = "id=\"param-" + std::to_string(index) + "\"";
        const std::size_t at = html.find(id);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(html.find(id, at + 1), std::string::npos);
        const ParamSpec& spec = specs[index];
        EXPECT_EQ(cell(html, at, "title"), escaped(paramTitle(index)));
        EXPECT_EQ(cell(html, at, "unit"), escaped(spec.unit));
        EXPECT_EQ(cell(html, at, "default"),
                  escaped(display(index, normalized(index, spec.defaultValue))));
        const std::string range = cell(html, at, "range");
        if (spec.stepCount == 0 || spec.stepCount > 4) {
            EXPECT_EQ(range, escaped(display(index, 0.0) + " to " + display(index, 1.0)));
        } else {
            for (int k = 0; k <= spec.stepCount; ++k)
                EXPECT_NE(range.find(escaped(display(index, double(k) / spec.stepCount))),
                          std::string::npos);
        }
        EXPECT_FALSE(cell(html, at, "what").empty());
    }
}

TEST(KeepFormats, BlocksOfBuiltFormatsStayTheOthersGo) {
    struct Case {
        const char* text;
        std::vector<std::string> formats;
        const char* kept;
    };
    const std::vector<Case> cases{
        {"a<!--@if clap-->B<!--@end-->c", {"vst3", "clap"}, "aBc"},
        {"a<!--@if clap-->B<!--@end-->c", {"vst3", "lv2"}, "ac"},
        {"<!--@if lv2-->L<!--@end--><!--@if clap-->C<!--@end-->", {"lv2"}, "L"},
        {"no blocks", {}, "no blocks"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string error;
        EXPECT_TRUE(keepFormats(text, c.formats, error)) << c.text;
        EXPECT_EQ(text, c.kept);
    }
    std::string unclosed = "a<!--@if clap-->B";
    std::string error;
    EXPECT_FALSE(keepFormats(unclosed, {"clap"}, error));
    EXPECT_FALSE(error.empty());
}

TEST(TableOfContents, ChaptersWithTheirSections) {
    const std::string toc = tableOfContents(
        "<h2 id=\"one\">One</h2><h3 id=\"one-a\">A <code>x</code></h3><h3 id=\"one-b\">B</h3>"
        "<h2 id=\"two\">Two</h2><h4 id=\"skip\">no</h4><h2>no id</h2>");
    EXPECT_NE(toc.find("<li><a href=\"#one\">One</a>\n<ol>\n<li><a href=\"#one-a\">A x</a></li>\n"
                       "<li><a href=\"#one-b\">B</a></li>\n</ol></li>\n<li><a href=\"#two\">Two</a>"
                       "</li>\n</ol>"),
              std::string::npos)
        << toc;
    EXPECT_EQ(toc.find("skip"), std::string::npos);
}

TEST(Html, EscapesBase64AndNumbers) {
    EXPECT_EQ(escaped("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
    EXPECT_EQ(dataAddress("x/y", {'M', 'a', 'n'}), "data:x/y;base64,TWFu");
    EXPECT_EQ(dataAddress("x/y", {'M', 'a'}), "data:x/y;base64,TWE=");
    EXPECT_EQ(dataAddress("x/y", {'M'}), "data:x/y;base64,TQ==");
    EXPECT_EQ(number(-0.04, 1), "0.0");
    EXPECT_EQ(number(2.25, 1), "2.2");
    EXPECT_EQ(anchorOf("Kick A: fine (2)"), "kick-a-fine-2");
}

}  // namespace
}  // namespace tarrabel::manual
