/*
 * Builds the shader program and draws the quad; both rely on the same two attribute slots, 0 for
 * position and 1 for texture coordinate.
 */
#include "app/camera/qv_gl_quad.h"

#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLShaderProgram>

namespace {

constexpr char kVertex[] = R"(
attribute vec2 position;
attribute vec2 coord;
varying vec2 v;
void main() { v = coord; gl_Position = vec4(position, 0.0, 1.0); }
)";

}  // namespace

QOpenGLShaderProgram* QVMakeQuadProgram(const char* fragment) {
  auto* program = new QOpenGLShaderProgram();
  program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
  program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
  // Attribute locations take effect at linking, so they are bound before link().
  program->bindAttributeLocation("position", 0);
  program->bindAttributeLocation("coord", 1);
  program->link();
  return program;
}

void QVDrawTexturedQuad(QOpenGLFunctions* gl, QOpenGLShaderProgram* program, GLfloat x0, GLfloat y0, GLfloat x1,
                        GLfloat y1) {
  // Lower-left, lower-right, upper-left, upper-right.
  const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
  // The coordinate v is 1 at the lower corners and 0 at the upper ones, which puts the first row
  // of the picture at the top.
  static const GLfloat coords[] = {0, 1, 1, 1, 0, 0, 1, 0};
  program->enableAttributeArray(0);
  program->enableAttributeArray(1);
  // The arrays are read from client memory during glDrawArrays, so a local array is enough.
  program->setAttributeArray(0, GL_FLOAT, positions, 2);
  program->setAttributeArray(1, GL_FLOAT, coords, 2);
  gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  program->disableAttributeArray(0);
  program->disableAttributeArray(1);
}
