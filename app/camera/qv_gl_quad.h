// What the two video views share in OpenGL: the vertex shader of a textured quad, the program
// built from it and a fragment shader, and drawing the bound texture over a rectangle given in
// normalised device coordinates. Main thread, with the view's context current.
#pragma once

#include <QtGui/qopengl.h>

class QOpenGLFunctions;
class QOpenGLShaderProgram;

// A linked program of the quad's vertex shader and `fragment`; the caller owns it.
QOpenGLShaderProgram* QVMakeQuadProgram(const char* fragment);
// Draws the bound 2D texture with `program` (already bound, its uniforms set) over the quad
// x0..x1 x y0..y1, texture row 0 at the top.
void QVDrawTexturedQuad(QOpenGLFunctions* gl, QOpenGLShaderProgram* program, GLfloat x0, GLfloat y0, GLfloat x1,
                        GLfloat y1);
