// What the fuzz targets run for one input, shared by the libFuzzer programs
// (fuzz/*_fuzz.cpp) and the regression suite that replays every stored input
// in the normal build. Each function runs the input through the engine's
// public interface and returns normally whatever the input is: a statement
// the engine refuses is fine (an ORA- error other than an internal one); a
// crash, a hang, a sanitizer report, ORA-00600 or ORA-12722, or an exception
// of any other type is a fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// The input is the text of one statement, run as the schema owner on a
// small schema inside a transaction that is rolled back: prepared, each bind
// variable bound (a number, a text, a date, null in turn), executed, and up
// to 1,000 rows fetched with every value read. A query with kept sub-query
// values then runs again without them: the rows must be the same.
void runStatement(const std::uint8_t* data, std::size_t size);

// The input is a format model, a line feed and a value text: the model is
// applied through to_char of a number and of a date, to_number and to_date.
void runFormats(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzing
