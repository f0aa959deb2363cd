#pragma once
// The start-up picture (500 x 288), drawn with the program's own renderer.

#include <QImage>

constexpr int kSplashPictureWidth = 500;
constexpr int kSplashPictureHeight = 288;

QImage RenderSplashPicture();
