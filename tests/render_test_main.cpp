// The renderer's tests need a Qt application for their OpenGL contexts and the
// scene viewer widget (run under Xvfb with the xcb platform).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
