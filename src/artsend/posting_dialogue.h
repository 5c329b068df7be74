// artsend's main sequence: its start-up, then the questions that lead to
// the article's composition: follow-up or not, the newsgroup, and for a
// follow-up the article that is answered.
#pragma once

namespace artsend {

// Starts the units in artsend's order: screen and keyboard, console, file
// diagnostics, file location, paths, configuration, header table, news log
// and newsgroup table, line editor.
void StartArtsend(int argc, char** argv);

// The banner and the dialogue; returns when the run is over: true when an
// article was posted whole.
bool RunPostingDialogue();

}  // namespace artsend
