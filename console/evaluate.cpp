#include "console/evaluate.h"

#include "parser/statement.h"
#include "parser/tarskParser.h"
#include "store/propagation.h"

namespace tarsk {

void evaluateInputLine(const char* line, std::ostream& out, std::ostream& err)
{
    propagationCount = 0;
    evaluateLine(line, out, err);
    propagationCount = 0;
}

void evaluateLine(const char* line, std::ostream& out, std::ostream& err)
{
    const char* cursor = line;
    tarskParser parser(cursor, out, err);
    out.precision(16);
    try {
        parseStatement(cursor, &parser);
    } catch (const tarskParser::tarskParserException&) {
        // Its diagnostic has been written; the evaluation of this text ends here.
    }
}

} // namespace tarsk
