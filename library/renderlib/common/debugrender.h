// The debug text and line drawer: text placed in normalised screen positions over the picture.
#pragma once

bool CreateDebugTextDrawer();
void DestroyDebugTextDrawer();
bool DebugTextDrawerExists();
void DrawDebugText(float x, float y, const float colour[4], float scale, const char* text);
