#pragma once
// Paints the banner picture at the window's client origin, unscaled, clipped by the window. The
// picture is loaded for each paint and let go afterwards.
class CWnd;

void PaintBanner(CWnd& window);
