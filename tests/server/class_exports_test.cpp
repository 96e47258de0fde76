/*
 * Runs csvCell over a table of texts and separators and compares whole cells, so quoting, doubled
 * quotes and the apostrophe put before formula characters are checked together.
 */
#include "server/class_exports.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassExports, CsvCellsAreQuotedWhereNeededAndNeverFormulas) {
    struct Case {
        const char* text;
        char separator;
        const char* cell;
    };
    // The separator in use decides the quoting: "K, Aino" is quoted for a comma and left bare for
    // a semicolon.
    const Case cases[] = {
        {"Aino K", ',', "Aino K"},
        {"K, Aino", ',', "\"K, Aino\""},
        {"K, Aino", ';', "K, Aino"},
        {"K; Aino", ';', "\"K; Aino\""},
        {"sanoi \"hei\"", ',', "\"sanoi \"\"hei\"\"\""},
        {"=HYPERLINK(1)", ',', "'=HYPERLINK(1)"},
        {"+1", ';', "'+1"},
        {"-1", ',', "'-1"},
        {"@x", ',', "'@x"},
        {"väärin (3)", ',', "väärin (3)"},
        {"", ',', ""},
    };
    for (const Case& c : cases) EXPECT_EQ(server::csvCell(c.text, c.separator), c.cell) << c.text;
}

}  // namespace
