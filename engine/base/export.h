// Marks the engine's exported C entry points; everything else stays hidden.
#pragma once
#define CORVANE_EXPORT __attribute__((visibility("default")))
