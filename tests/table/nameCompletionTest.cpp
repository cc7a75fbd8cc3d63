// The names offered for completing a typed prefix.
#include "table/nameCompletion.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk {
namespace {

class NameCompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Alps", "alpha", "al", "beta", "_x", "b2"})
            storeVariable(table, name, VariableEntry());
    }

    VariableTable table;
};

TEST_F(NameCompletionTest, OffersTheStoredNamesBeginningWithThePrefixInAnyCase)
{
    struct Case {
        const char* prefix;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {"_x", "al", "alpha", "Alps", "b2", "beta"}},
        {"AL", {"al", "alpha", "Alps"}},
        {"alp", {"alpha", "Alps"}},
        {"ALPS", {"Alps"}},
        {"b", {"b2", "beta"}},
        {"_", {"_x"}},
        {"alphabet", {}},
        {"c", {}},
        {"a_", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(namesBeginningWith(table, c.prefix), c.names);
    }
}

} // namespace
} // namespace tarsk
