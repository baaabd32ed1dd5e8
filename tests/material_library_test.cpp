// The material library (unique names, find-first, use counting, the deletion
// pass, texture release) and the 24-bit bitmap its textures copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap24.h"
#include "platform/material_library.h"

namespace {

using platform::TBitmap24;
using platform::TGLLibMaterial;
using platform::TGLMaterialLibrary;

TBitmap24 OnePixel(platform::TColor24 colour) {
  TBitmap24 b(1, 1);
  b.SetPixel(0, 0, colour);
  return b;
}

std::vector<std::string> Names(const TGLMaterialLibrary& library) {
  std::vector<std::string> names;
  for (int k = 0; k < library.Count(); ++k) names.push_back(library.Material(k).Name);
  return names;
}

TEST(Bitmap24, PixelsAreBlueGreenRedBytesWithRedInTheColoursLowByte) {
  TBitmap24 b(2, 3);
  b.SetPixel(1, 0, 0x00336699);  // red 0x99, green 0x66, blue 0x33
  const std::uint8_t* row0 = b.ScanLine(0);
  EXPECT_EQ(row0, b.Bytes().data());  // row 0 is the top row, first in memory
  EXPECT_EQ(row0[3], 0x33);
  EXPECT_EQ(row0[4], 0x66);
  EXPECT_EQ(row0[5], 0x99);
  b.ScanLine(2)[0] = 0x01;  // blue of pixel (0, 2)
  b.ScanLine(2)[2] = 0xFE;  // red
  EXPECT_EQ(b.Pixel(0, 2), 0x000100FEu);
  EXPECT_EQ(b.Pixel(1, 0), 0x00336699u);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
}

// Tile textures share one block of pixel memory, which goes with the last of
// them; a copy, and a bitmap made once the block is used up, live on the heap.
TEST(Bitmap24, BitmapsOfABlockShareItUntilTheLastIsGone) {
  auto block = std::make_shared<platform::PixelBlock>(2, 4, 4);
  std::weak_ptr<platform::PixelBlock> watch = block;
  auto a = std::make_unique<TBitmap24>(4, 4, block);
  auto b = std::make_unique<TBitmap24>(4, 4, block);
  {
    TBitmap24 c(4, 4, block);  // no room left: on the heap
    c.SetPixel(1, 1, 0x778899);
    EXPECT_EQ(c.Pixel(1, 1), 0x778899u);
  }
  block.reset();
  EXPECT_EQ(a->Pixel(3, 3), 0u);
  EXPECT_EQ(b->Pixel(0, 0), 0u);
  a->SetPixel(3, 3, 0x112233);
  b->SetPixel(0, 0, 0x445566);
  EXPECT_EQ(a->Pixel(3, 3), 0x112233u) << "the slices do not overlap";
  EXPECT_EQ(b->Pixel(0, 0), 0x445566u);
  TBitmap24 copy = *a;
  TGLMaterialLibrary library;
  library.AddTextureMaterial("moved", std::move(*b));
  a.reset();
  b.reset();
  EXPECT_FALSE(watch.expired()) << "the material holds its slice";
  EXPECT_EQ(library.Material(0).Material.Texture.Image.Pixel(0, 0), 0x445566u);
  library.DeleteUnusedMaterials();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(copy.Pixel(3, 3), 0x112233u);
}

TEST(MaterialLibrary, TextureMaterialHasTheTileSettingsAndItsOwnPixels) {
  TGLMaterialLibrary library;
  TBitmap24 image = OnePixel(0x123456);
  TGLLibMaterial& m = library.AddTextureMaterial("Landscape10", image);
  image.SetPixel(0, 0, 0);  // the caller may change or free its bitmap afterwards
  const platform::TGLTexture& t = m.Material.Texture;
  EXPECT_EQ(m.Name, "Landscape10");
  EXPECT_EQ(t.Image.Pixel(0, 0), 0x123456u);
  EXPECT_EQ(t.MinFilter, platform::TGLMinFilter::miLinearMipmapLinear);
  EXPECT_EQ(t.MagFilter, platform::TGLMagFilter::maLinear);
  EXPECT_EQ(t.TextureMode, platform::TGLTextureMode::tmModulate);
  EXPECT_FALSE(t.Disabled);
  EXPECT_EQ(t.Handle, 0u);
  EXPECT_EQ(m.UserCount, 0);
  // Settable afterwards, as texture creation does.
  m.Material.Texture.TextureWrap = platform::TGLTextureWrap::twNone;
  m.Material.FrontProperties.Emission = {1, 1, 1, 1};
  EXPECT_EQ(library.LibMaterialByName("Landscape10")->Material.FrontProperties.Emission.red, 1.0f);
}

TEST(MaterialLibrary, PresentNameGetsSmallestFreeNumberAndLookupFindsTheFirst) {
  struct Case {
    std::vector<std::string> added;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"Default", "Default", "Default"}, {"Default", "Default1", "Default2"}},
      {{"Default", "Default1", "Default"}, {"Default", "Default1", "Default2"}},
      {{"Default", "Default2", "Default"}, {"Default", "Default2", "Default1"}},
      // Twelve tiles per side: the digits of (11, 1) and (1, 11) coincide, and the
      // renamed one takes the name of (11, 11).
      {{"Landscape111", "Landscape111", "Landscape1111"}, {"Landscape111", "Landscape1111", "Landscape11111"}},
  };
  for (const Case& c : cases) {
    TGLMaterialLibrary library;
    std::vector<TGLLibMaterial*> added;
    for (std::size_t k = 0; k < c.added.size(); ++k)
      added.push_back(&library.AddTextureMaterial(c.added[k], OnePixel(static_cast<platform::TColor24>(k))));
    EXPECT_EQ(Names(library), c.expected);
    EXPECT_EQ(library.LibMaterialByName(c.added[0]), added[0]);
    for (std::size_t k = 0; k < added.size(); ++k) EXPECT_EQ(library.LibMaterialByName(c.expected[k]), added[k]);
  }
  TGLMaterialLibrary empty;
  EXPECT_EQ(empty.LibMaterialByName("Default"), nullptr);
}

TEST(MaterialLibrary, DeletionPassRemovesWhatNothingUses) {
  TGLMaterialLibrary library;
  // The previous landscape's tiles, an old "Default", and the materials drawn now.
  for (const char* name : {"Landscape00", "Landscape10", "Default", "Landscape01", "Landscape11"})
    library.AddTextureMaterial(name, OnePixel(0));
  TGLLibMaterial& drawn = *library.LibMaterialByName("Landscape01");
  TGLLibMaterial& wasDrawn = *library.LibMaterialByName("Landscape10");
  library.RegisterUser(drawn);
  library.RegisterUser(drawn);
  library.RegisterUser(wasDrawn);
  library.UnregisterUser(drawn);  // one of two tiles using it was released
  library.UnregisterUser(wasDrawn);
  library.UnregisterUser(wasDrawn);  // unbalanced: ignored
  library.LibMaterialByName("Default")->Material.Texture.Handle = 7;
  library.LibMaterialByName("Landscape00")->Material.Texture.Handle = 3;

  EXPECT_EQ(library.DeleteUnusedMaterials(), 4);
  EXPECT_EQ(Names(library), std::vector<std::string>{"Landscape01"});
  EXPECT_EQ(library.LibMaterialByName("Default"), nullptr);
  std::vector<unsigned> released = library.TakeReleasedHandles();
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<unsigned>{3, 7}));
  EXPECT_TRUE(library.TakeReleasedHandles().empty());

  // The freed name is plain again; the material in use survives further passes.
  EXPECT_EQ(library.AddTextureMaterial("Default", OnePixel(0)).Name, "Default");
  library.RegisterUser(*library.LibMaterialByName("Default"));
  EXPECT_EQ(library.DeleteUnusedMaterials(), 0);
  library.UnregisterUser(drawn);
  EXPECT_EQ(library.DeleteUnusedMaterials(), 1);
  EXPECT_EQ(Names(library), std::vector<std::string>{"Default"});
}

TEST(MaterialLibrary, ReleasingATextureKeepsTheMaterial) {
  TGLMaterialLibrary library;
  TGLLibMaterial& m = library.AddTextureMaterial("Landscape00", OnePixel(0));
  library.ReleaseTextureHandle(m);  // never uploaded: nothing to release
  EXPECT_TRUE(library.TakeReleasedHandles().empty());
  m.Material.Texture.Handle = 42;
  library.ReleaseTextureHandle(m);
  library.ReleaseTextureHandle(m);
  EXPECT_EQ(m.Material.Texture.Handle, 0u);
  EXPECT_EQ(library.TakeReleasedHandles(), std::vector<unsigned>{42});
  EXPECT_EQ(library.LibMaterialByName("Landscape00"), &m);
}

// A landscape built beside another brings its materials over, names and all,
// once the other's are gone; a name still taken or a material in use moves
// nothing.
TEST(MaterialLibrary, MovingMaterialsKeepsNamesAndOrderOrMovesNothing) {
  platform::TGLMaterialLibrary view, built;
  platform::TBitmap24 image(2, 2);
  view.AddTextureMaterial("Landscape00", image);
  built.AddTextureMaterial("Landscape00", image);
  built.AddTextureMaterial("Landscape10", image);
  EXPECT_THROW(view.MoveMaterialsFrom(built), std::logic_error);
  EXPECT_EQ(view.Count(), 1);
  EXPECT_EQ(built.Count(), 2);

  EXPECT_EQ(view.DeleteUnusedMaterials(), 1);
  built.RegisterUser(built.Material(1));
  EXPECT_THROW(view.MoveMaterialsFrom(built), std::logic_error);
  built.UnregisterUser(built.Material(1));

  const platform::TGLLibMaterial* moving = &built.Material(1);
  view.MoveMaterialsFrom(built);
  EXPECT_EQ(built.Count(), 0);
  EXPECT_EQ(built.LibMaterialByName("Landscape00"), nullptr);
  ASSERT_EQ(view.Count(), 2);
  EXPECT_EQ(view.Material(0).Name, "Landscape00");
  EXPECT_EQ(view.Material(1).Name, "Landscape10");
  EXPECT_EQ(view.LibMaterialByName("Landscape10"), &view.Material(1));
  EXPECT_EQ(&view.Material(1), moving) << "the material itself, not a copy";
  // The names are free again in the library they left.
  EXPECT_EQ(built.AddTextureMaterial("Landscape00", image).Name, "Landscape00");
}

}  // namespace
