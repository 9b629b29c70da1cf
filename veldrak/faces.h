// The three faces: where each stands, and what differs between them. Used by
// the face steps and shot tests (faces.cpp) and the collision tests
// (collisions.cpp).
#pragma once

#include "veldrak/shooter.h"

namespace veldrak {

// A face's place on the playfield and its image, placed by exclusive or with
// its top-left corner at (x, y).
struct FacePlace {
  Int16 ShooterState::*x;
  Int16 ShooterState::*y;
  con::ImageBlock Sprites::*image;
};

inline constexpr FacePlace kRedPlace{&ShooterState::redX, &ShooterState::redY,
                                     &Sprites::redFaceImage};
inline constexpr FacePlace kGreenPlace{&ShooterState::greenX, &ShooterState::greenY,
                                       &Sprites::greenFaceImage};
inline constexpr FacePlace kBluePlace{&ShooterState::blueX, &ShooterState::blueY,
                                      &Sprites::blueFaceImage};

}  // namespace veldrak
