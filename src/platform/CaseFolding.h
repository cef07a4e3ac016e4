#pragma once

#include <QStringView>

#include <string>

namespace tidybook {

// Unicode full case folding, one character at a time and without any locale's rules: "Émile"
// folds to "émile", "Straße" and "STRASSE" both to "strasse", "Σ", "σ" and "ς" to "σ", "ﬁ" to
// "fi". No normalisation ("é" and "e" + combining accent stay different). A lone surrogate folds
// to itself.
std::u32string caseFoldedText(QStringView text);

// Three-way comparison (-1, 0, 1) of the folded texts, character by character.
int compareIgnoringCase(QStringView a, QStringView b);

} // namespace tidybook
