#pragma once

#include "plist/XmlTree.h"

#include <QString>

namespace tidybook::reference {

// The sort written the plain way, as an oracle for the engine: every comparison walks both items
// for their keys and compares the texts with QString (case-insensitive compare, replace), QUrl, a
// character-by-character walk over digit runs and QCollator::compare, and every list is sorted
// with XmlTree::sortChildren (a stable sort). Reads the same settings globals and counts the same
// failure counters as the engine.

int compareBranches(XmlNode a, XmlNode b);
int compareByDomainHostPath(const QString &s1, const QString &s2);
// Two texts case-insensitively, their digit runs by value when gSortNumbersByValue is on.
int compareText(const QString &a, const QString &b);
QString filterName(const QString &s);
void sortBookmarksTree(XmlNode root);

} // namespace tidybook::reference
