#pragma once

#include <memory>

class MainWindow;
class RecordingMessagePath;
struct PlatformOptions;

// The main window as the installer has it once past the access password and
// the connection panel: shown, active, navigation unlocked, start-up's own
// messages forgotten. Nothing when it did not get that far.
std::unique_ptr<MainWindow> openWorkingWindow(const PlatformOptions &options,
                                              RecordingMessagePath &messages);
