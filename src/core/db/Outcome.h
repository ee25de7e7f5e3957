#pragma once

// Whether the program goes on after a step, or ends because the step met a
// condition it cannot work past (its message has been shown already).
enum class Outcome { Continue, EndProgram };
