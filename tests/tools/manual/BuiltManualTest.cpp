// The manual the build wrote: every preset with both pictures, every option of the render
// tool, every link landing on an anchor and every picture holding an image.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Core/FactoryPresets.h"
#include "Html.h"
#include "options/RenderOptions.h"

#ifdef TARRABEL_BUILT_MANUAL

namespace tarrabel::manual {
namespace {

std::string builtManual() {
    std::ifstream in(TARRABEL_BUILT_MANUAL, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every value of the attribute `name` ("id", "href", "src") in the page.
std::vector<std::string> attributeValues(const std::string& html, const std::string& name) {
    std::vector<std::string> values;
    const std::string key = " " + name + "=\"";
    for (std::size_t at = 0; (at = html.find(key, at)) != std::string::npos;) {
        at += key.size();
        const std::size_t end = html.find('"', at);
        values.push_back(html.substr(at, end - at));
        at = end;
    }
    return values;
}

class BuiltManual : public testing::Test {
protected:
    static void SetUpTestSuite() { html = new std::string(builtManual()); }
    static void TearDownTestSuite() { delete html; }
    static std::string* html;
};
std::string* BuiltManual::html = nullptr;

TEST_F(BuiltManual, EveryPresetWithItsWaveformAndSpectrum) {
    ASSERT_FALSE(html->empty()) << "no manual at " << TARRABEL_BUILT_MANUAL;
    for (int n = 1; n <= factoryPresetCount; ++n) {
        SCOPED_TRACE(n);
        const std::size_t at =
            html->find("<section class=\"preset\" id=\"preset-" + std::to_string(n) + "\">");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = html->find("</section>", at);
        const std::string section = html->substr(at, end - at);
        EXPECT_NE(section.find(escaped(presets()[n - 1].name)), std::string::npos);
        for (const char* label : {"aria-label=\"waveform\"", "aria-label=\"spectrum\""}) {
            const std::size_t svg = section.find(label);
            ASSERT_NE(svg, std::string::npos) << label;
            // A drawing with points in it, not an empty plot.
            const std::size_t points = section.find("<polygon points=\"", svg);
            ASSERT_NE(points, std::string::npos) << label;
            EXPECT_GT(section.find('"', points + 17) - points, 2000u) << label;
        }
    }
}

TEST_F(BuiltManual, EveryRenderOptionIsDescribed) {
    for (const OptionSpec& option : renderOptions())
        EXPECT_NE(html->find("id=\"option-" + anchorOf(longName(option)) + "\""), std::string::npos)
            << longName(option);
}

TEST_F(BuiltManual, LinksLandAndPicturesHoldImages) {
    const std::vector<std::string> idList = attributeValues(*html, "id");
    const std::set<std::string> ids(idList.begin(), idList.end());
    EXPECT_EQ(ids.size(), idList.size()) << "an id used twice";
    for (const std::string& link : attributeValues(*html, "href")) {
        if (link.starts_with("#")) {
            EXPECT_TRUE(ids.contains(link.substr(1))) << link;
        }
    }
    const std::vector<std::string> sources = attributeValues(*html, "src");
    EXPECT_EQ(sources.size(), 3u);  // the editor's three pages
    for (const std::string& source : sources) {
        // A PNG's first bytes, base64-encoded, and more than a token's worth of data.
        EXPECT_TRUE(source.starts_with("data:image/png;base64,iVBORw0KGgo"))
            << source.substr(0, 40);
        EXPECT_GT(source.size(), 100000u);
    }
    EXPECT_EQ(html->find("<!--@"), std::string::npos) << "a marker was left in the page";
}

}  // namespace
}  // namespace tarrabel::manual

#endif
