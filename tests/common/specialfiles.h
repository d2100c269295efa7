#pragma once
// Files of the kinds that are not regular files, made in a test's own
// folder. A device is only ever made on a file system mounted in a mount
// namespace of a child process's own, which ends with the child.

#include <QString>

#include <functional>

#include <sys/types.h>

namespace qvtest {

// A FIFO at `path`; false when it cannot be made.
bool MakeFifo(const QString& path);
// The node of a UNIX socket at `path`, bound and closed again (the node
// stays, and opening it fails); false when it cannot be made.
bool MakeSocketNode(const QString& path);

// The file type bits (S_IFMT) of `path` itself, links not followed; 0 when
// there is nothing.
mode_t FileType(const QString& path);

enum class ChildOutcome { Passed, Failed, Unavailable };

// Runs `body` in a child process that has a mount namespace of its own,
// with a small tmpfs mounted on the new folder `folder` and the character
// device "zero" (1, 5) made on it (`folder`/zero). Passed when `body`
// returned true, Failed when it returned false or the child ended
// otherwise, Unavailable when the namespace, the tmpfs or the device could
// not be made (not root, or a system that forbids it).
ChildOutcome WithPrivateDevice(const QString& folder, const std::function<bool()>& body);

}  // namespace qvtest
