#pragma once
#include <vector>

// Makes a context of Width x Height, draws the strip (x, y, z triples, lit,
// normals pointing away from the turning axis) once and reads the picture
// back into Rgba (rows from the bottom). False when no context could be made.
bool DrawBareStrip(const std::vector<float>& Strip, int Width, int Height, std::vector<unsigned char>& Rgba);
