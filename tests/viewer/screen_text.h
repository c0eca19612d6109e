// The memory console's screen as text, for golden screens kept as small
// fixture files: per row one line of characters (each cell's character and
// marks in UTF-8; a wide character's second cell adds nothing, so the line
// lines up in a terminal) and one line of attributes, a letter per colour.
#pragma once

#include <string>

// The whole screen: a legend line, then for each row "NN|chars|" and
// "  |attrs|".
std::string ScreenText();

// The screen text with the top edge's mark of a load still going on
// ("load" after the state) taken out, as the top edge stands once the load
// has ended: for screens of rows still coming set beside those of the whole
// lists.
std::string WithoutLoadMark(const std::string& screen);

// Compares the screen with tests/viewer/fixtures/<name>.txt. With the
// environment variable LTW_UPDATE_FIXTURES set to 1 the fixture is written
// instead (look at each one against the layout before committing it).
// Gives an empty string on a match, else a description of the first
// difference.
std::string CompareWithFixture(const std::string& name, const std::string& description);
