// The scripts the benchmark suite pipes through tarsk, generated from fixed seeds so
// that every run measures the same lines.
//
// Each generator writes its script to a file, line by line, instead of building it in
// memory: the suite's own resident memory is inherited by every program it starts and
// would otherwise show in their peak memory.
#pragma once

#include <cstdio>
#include <string>

namespace tarsk::bench {

// A script on disk and the number of lines it holds.
struct Script {
    std::string path;
    long lines = 0;
};

// (a) Expression lines over numbers, + - * / ^ and parentheses, such as
// 32.383*(15.085+65.093)/7-7.244^2+69; every power has an integral exponent, so that
// bc reads the same lines.
Script writeExpressions(const std::string& path, long lines);

// (b) v0=1, then v1=v0+1, v2=v1+1 and so on: a chain of count assignments.
Script writeChain(const std::string& path, long count);

// (j) lines expression lines of three literals of 17 to 25 significant digits each, with a
// point somewhere among them, joined by + - * /.
Script writeLongLiterals(const std::string& path, long lines);

// (c) count assignments, each reading two random earlier variables.
Script writeRandomReads(const std::string& path, long count);

// (d) formulas formulas over ten inputs, each formula reading two of them, then
// assignments assignments to the inputs.
Script writeSheet(const std::string& path, long formulas, long assignments);

// (g) count formulas f0000000=x, f0000001=x, ... that all read x, stored in ascending
// or in descending order of their names.
Script writeFanOut(const std::string& path, long count, bool descending);

// (k) x=1, then readers formulas f0000000=x, f0000001=x, ... in ascending order, then
// changes assignments x=2, x=3, ..., each of which evaluates every formula again.
Script writeFanOutPasses(const std::string& path, long readers, long changes);

// (h) x=1, then count formulas of the longest line's length that read x, then x=2 when
// changeInput is set: the snapshot of a pass that evaluates them all again.
Script writeLongFormulas(const std::string& path, long count, bool changeInput);

// (i) One expression line.
Script writeOneLine(const std::string& path);

// (e) A table of tableSize variables, then lines lines that each print a diagnostic or
// a warning, with a listing of the whole table after every listingEvery of them.
Script writeDiagnostics(const std::string& path, long tableSize, long lines, long listingEvery);

} // namespace tarsk::bench
