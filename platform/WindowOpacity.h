#pragma once
// Per-window opacity, looked up at run time: where the platform cannot make a window translucent,
// the lookup gives an empty function and the caller goes without.
#include <functional>
#include <optional>

class CWnd;

// Sets `window`'s opacity, 0 (transparent) to 255 (opaque); true on success.
using WindowOpacityFunction = std::function<bool(CWnd& window, int alpha)>;

WindowOpacityFunction LookUpWindowOpacityFunction();

// Tests: a function to hand out instead (an empty one: the platform has none); nullopt restores the
// real lookup.
void SetWindowOpacityFunctionForTests(std::optional<WindowOpacityFunction> function);
