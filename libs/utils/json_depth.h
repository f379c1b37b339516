#pragma once

#include <QByteArray>

namespace vm {

// The deepest nesting of arrays and objects in JSON text, strings skipped.
// It runs before a parser, so that no recursive step (a copy of the value,
// its text, a walk over it) meets a value nested without limit.
int jsonNestingDepth(const QByteArray &text);

// Answers of the central server nest a few levels (an object, its list of
// records, a record); anything deeper than this is not read as JSON.
inline constexpr int kMaxServerAnswerDepth = 32;

// True when the text may be handed to the JSON parser for a server answer.
inline bool withinServerAnswerDepth(const QByteArray &text)
{
    return jsonNestingDepth(text) <= kMaxServerAnswerDepth;
}

} // namespace vm
