#pragma once
// What the editor benchmarks share: timing, the 10 MB documents, the report lines, and the editor driven as the
// toolkit drives it.

#include "frame/frame.h"

#include <functional>
#include <gtk/gtk.h>
#include <string>

// Failures of goals or of the work itself, counted over the whole run: the exit status.
extern int failures;

double Seconds(const std::function<void()>& work);
// The median of several runs; prepare runs untimed before each.
double Median(int runs, const std::function<void()>& prepare, const std::function<void()>& work);
// About 10 MB of lines of words; Japanese text when japanese is true. Every line holds "the" (or "の").
std::string Document(bool japanese);
void Report(const char* what, double ours, double theirs, double goal);
void ReportTime(const char* what, double seconds, double goal);
std::string ReadFileBytes(const std::string& path);
bool IsUtf8Text(const unsigned char* s, size_t n);
void Settle();
void SettleLayout();
void TypeKey(GtkTextBuffer* buffer);
void Rules(MyFrame* frame);

// Opening and saving a sealed 10 MB document, and typing in it while its recovery copy is taken
// (bench_documents.cpp).
void OpenAndSave(MyFrame* frame);
void TypingWithRecoveryCopies(MyFrame* frame);
