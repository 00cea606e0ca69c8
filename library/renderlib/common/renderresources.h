// Render resources: textures, models and buffers, and the working blocks held for the draw side.
#pragma once

void FreeRenderResourceBlocks();
