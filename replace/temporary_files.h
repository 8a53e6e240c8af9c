#pragma once
// The temporary files of a replacement: their names (IsTemporaryName and NewTemporaryName in replace_file.h), and
// the removal of what a killed save left.

// Removes from folder dirFd what a killed save of this user can have left, and nothing else.
void RemoveLeftovers(int dirFd);
