#pragma once

#include <QString>

namespace tidybook {

// The one rule for symbolic links: the file that a path names is the file at the end of its
// links. That file is read and replaced where it is, every link on the way stays as it is, and
// the file's backups belong to it (they are keyed by the path this returns).
//
// Returns the absolute path of that file with no link left in it (the file itself need not exist
// yet), or an empty string with error set when
//   - the links go round in a loop, or more than 40 of them are met;
//   - running as root, a link that belongs to another user points at something (the file, or
//     its folder where the file does not exist) that does not belong to that user: root never
//     follows a user's link into another user's files (or into the system's).
QString resolvedFilePath(const QString &path, QString *error);

// Whether the process runs as root (whose writes no file permission stops).
bool runningAsRoot();

} // namespace tidybook
