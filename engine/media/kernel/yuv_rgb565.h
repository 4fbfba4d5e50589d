// Table-driven planar YUV 4:2:0 to RGB 5:6:5 (full-range BT.601), two pixels per 32-bit word,
// the left pixel in the low half; a source wider than the destination is cropped to its
// centre. The tables are process-wide and built once (any thread). The caller sizes dst to
// min(rowPairs, srcHeight / 2) * dstPitch words.
#pragma once

void InitTab();
void Convert(unsigned int* dst, int dstWidth, int rowPairs, int dstPitch, unsigned char* y, unsigned char* u,
             unsigned char* v, int srcWidth, int srcHeight, int yPitch, int uvPitch);

// The tables, for tests: chroma tables at 0..255, pack tables at -256..511.
extern int* u_b_tab;
extern int* u_g_tab;
extern int* v_g_tab;
extern int* v_r_tab;
extern int* r_2_pix;
extern int* g_2_pix;
extern int* b_2_pix;
