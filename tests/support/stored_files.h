#pragma once
// What the window and the printed forms show is held in files of the
// repository: the README's pictures, the screens' pictures and the forms'
// texts. A test compares what it made with its stored file; run with
// VELLMORA_WRITE_PICTURES=1 (scripts/pictures), it writes what it made there
// instead, for a page or a form changed on purpose.

#include <QString>

namespace vm::test {

// Whether this run writes the stored files (VELLMORA_WRITE_PICTURES=1).
bool writingStoredFiles();

// What to say when a stored file and what the test made differ.
QString rewriteHint();

// The stored text `file` against `text`, line by line: an empty text when
// they agree, else the first line that differs with both versions. In the
// writing mode a text that differs is written there, and the answer is empty.
QString checkStoredText(const QString &file, const QString &text);

} // namespace vm::test
