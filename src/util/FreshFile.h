#pragma once
// Files created afresh for content that must not leak: owner-only permissions, and never
// written through a symbolic link someone planted at the path.

#include <QFile>
#include <QString>

#include <memory>

// Removes what stands at the path (a file or a symbolic link itself, never what a link points
// to) and creates a new empty file there with permissions 0600, open for writing. Raises
// EFCreateError with the system's reason when that is not possible, for example when someone
// else recreates the path in between.
std::unique_ptr<QFile> CreateFileAfresh(const QString& path);
