/*
 * Checks the drawing base classes without a real renderer: a recording subclass of Image keeps the
 * arguments that reach its overridden operations, and the tests compare them with values worked
 * out by hand. Text goes from write to one blit per drawn character, and a blit that is not
 * recorded goes on through Image::blit to a DrawState passed to draw, so the stages can be
 * examined separately. The DrawState tests cover defaults, conversion between fractions and
 * pixels, copying builders and error messages. The last tests check what a Map keeps alive and
 * what Mesh raises for an operation its subclass leaves out.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Raises.h"
#include "draw/DrawState.h"
#include "draw/Image.h"
#include "draw/Map.h"
#include "draw/Mesh.h"

namespace stelmar {
namespace {

struct Blit {
  IntPoint2D position;
  IntBox2D box;
};

// Records what the base operations hand to the kind's own operations.
class RecordingImage : public Image {
 public:
  RecordingImage(int32_t w, int32_t h) : Image(w, h) {}

  using Image::blit;
  // With recordBlits set the call ends here, so a test of write sees the glyph rectangles before
  // any clipping. With it cleared the base version runs, and its clipped result arrives in states
  // through draw.
  void blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode mode) override {
    if (recordBlits) {
      blits.push_back({position, sourceBox});
      return;
    }
    Image::blit(source, position, sourceBox, mode);
  }
  // Replaces the earlier points, so lines holds just the last call, while blits and states grow
  // until a test clears them.
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen&) override {
    lines.assign(points.begin(), points.end());
  }
  void draw(const DrawState& state) override { states.push_back(state); }
  // Keeps the size that resize or resizeWithin settled on. The result is null, so a test can read
  // resized but must not use the returned image.
  Ref<Image> resizeTo(IntVector2D size) override {
    resized = size;
    return nullptr;
  }
  Ref<Image> copy() override { return nullptr; }
  // The preset result lets a test choose the distance that equals sees, and the counter shows
  // whether equals asked for it at all.
  float distance(Image*, IntBox2D) override {
    ++distanceCalls;
    return nextDistance;
  }

  bool recordBlits = true;
  std::vector<Blit> blits;
  std::vector<FloatPoint2D> lines;
  std::vector<DrawState> states;
  IntVector2D resized{-1, -1};
  int distanceCalls = 0;
  float nextDistance = 0.0f;
};

TEST(ImageTest, EqualsComparesSizesFirstThenDistanceStrictly) {
  auto a = makeRef<RecordingImage>(4, 3);
  auto b = makeRef<RecordingImage>(4, 4);
  // Only the heights differ, 3 against 4, and that already settles the answer: equals must not ask
  // for a distance between images of different sizes.
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_EQ(a->distanceCalls, 0);
  auto c = makeRef<RecordingImage>(4, 3);
  EXPECT_TRUE(a->equals(c.get()));
  // A distance of exactly ten epsilons already means different; an inclusive comparison against
  // this value would return true here.
  a->nextDistance = 10.0f * FLT_EPSILON;
  EXPECT_FALSE(a->equals(c.get()));
}

TEST(ImageTest, IsInsideCoversExactlyThePixels) {
  auto image = makeRef<RecordingImage>(5, 2);
  EXPECT_TRUE(image->isInside(0, 0));
  EXPECT_TRUE(image->isInside(4, 1));
  EXPECT_FALSE(image->isInside(-1, 0));
  EXPECT_FALSE(image->isInside(5, 0));
  EXPECT_FALSE(image->isInside(0, 2));
}

TEST(ImageTest, DrawBoxIsAClosedPolyline) {
  auto image = makeRef<RecordingImage>(100, 100);
  image->drawBox(FloatBox2D::createFromValues(10, 20, 30, 40), Pen());
  // The box is given as left, top, width and height, so the far corner is (10 + 30, 20 + 40) =
  // (40, 60). The first corner comes again at the end because drawLines joins successive points
  // and would otherwise leave the left side open.
  const std::vector<FloatPoint2D> expected = {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}};
  ASSERT_EQ(image->lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(image->lines[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(image->lines[i].y, expected[i].y);
  }
  image->drawLine({1, 2}, {3, 4}, Pen());
  ASSERT_EQ(image->lines.size(), 2u);
  EXPECT_FLOAT_EQ(image->lines[1].y, 4.0f);
}

TEST(ImageTest, WriteBlitsGlyphCellsAlongTheCursor) {
  auto image = makeRef<RecordingImage>(400, 400);
  auto atlas = makeRef<RecordingImage>(256, 192);
  image->write("AB\nC", atlas.get(), {5, 7}, BlendMode::White);
  ASSERT_EQ(image->blits.size(), 3u);
  // The 256 x 192 atlas has 16 columns and 6 rows of 16 x 32 cells, starting at the space. 'A' is
  // 65: column 65 & 15 = 1 and row (65 >> 4) - 2 = 2, hence (16, 64). The newline draws nothing,
  // puts x back to 5 and moves y to 7 + 32 = 39.
  const Blit expected[] = {{{5, 7}, {{16, 64}, {16, 32}}}, {{21, 7}, {{32, 64}, {16, 32}}},
                           {{5, 39}, {{48, 64}, {16, 32}}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(image->blits[i].position.x, expected[i].position.x) << i;
    EXPECT_EQ(image->blits[i].position.y, expected[i].position.y) << i;
    EXPECT_EQ(image->blits[i].box.leftTop.x, expected[i].box.leftTop.x) << i;
    EXPECT_EQ(image->blits[i].box.leftTop.y, expected[i].box.leftTop.y) << i;
  }
  // With blend mode None every character is drawn, the newline too (from outside the atlas).
  image->blits.clear();
  image->write("AB\nC", atlas.get(), {5, 7}, BlendMode::None);
  ASSERT_EQ(image->blits.size(), 4u);
  EXPECT_EQ(image->blits[2].position.x, 37);
  // The newline is character 10, so its row is (10 >> 4) - 2 = -2, or -64 pixels. It takes the
  // third cell of the line, at x = 5 + 2 * 16 = 37.
  EXPECT_EQ(image->blits[2].box.leftTop.y, -64);
  // Blanks are skipped unless the mode is None.
  image->blits.clear();
  image->write("a b", atlas.get(), {0, 0}, BlendMode::Add);
  ASSERT_EQ(image->blits.size(), 2u);
  // The skipped blank still moves the cursor, so 'b' lands two cells along, at 2 * 16.
  EXPECT_EQ(image->blits[1].position.x, 32);
  image->blits.clear();
  image->write("", atlas.get(), {0, 0}, BlendMode::None);
  EXPECT_TRUE(image->blits.empty());
}

TEST(ImageTest, TextGridCountsGraphicCharactersOnly) {
  // Trailing blanks add no columns, but the empty line between two lines of text still counts as a
  // row. Text of blanks alone has no size in either direction.
  EXPECT_EQ(textGrid("ab\n\ncd  ").x, 2);
  EXPECT_EQ(textGrid("ab\n\ncd  ").y, 3);
  EXPECT_EQ(textGrid("   ").x, 0);
  EXPECT_EQ(textGrid("   ").y, 0);
  auto atlas = makeRef<RecordingImage>(256, 192);
  EXPECT_EQ(fontCellSize(*atlas).x, 16);
  // The longest line has three characters, 3 * 16 = 48, and two rows give 2 * 32 = 64.
  EXPECT_EQ(textSize("abc\nd", *atlas).x, 48);
  EXPECT_EQ(textSize("abc\nd", *atlas).y, 64);
}

TEST(ImageTest, BlitClipsTheViewportAndShrinksTheSourceBox) {
  auto image = makeRef<RecordingImage>(20, 10);
  image->recordBlits = false;
  auto atlas = makeRef<RecordingImage>(40, 40);
  // Across, the target range -3..5 is cut to 0..5, so three source columns are dropped and the box
  // starts at 10 + 3 = 13. Down, 8..16 is cut to 8..10. The source box must shrink with the
  // viewport, or the remaining part would be stretched. It is then divided by the atlas size of 40
  // to give fractions.
  image->blit(atlas.get(), {-3, 8}, IntBox2D::createFromValues(10, 10, 8, 8), BlendMode::Add);
  ASSERT_EQ(image->states.size(), 1u);
  const DrawState& s = image->states[0];
  EXPECT_EQ(s.viewport().leftTop.x, 0);
  EXPECT_EQ(s.viewport().leftTop.y, 8);
  EXPECT_EQ(s.viewport().size.x, 5);
  EXPECT_EQ(s.viewport().size.y, 2);
  EXPECT_FLOAT_EQ(s.source().leftTop.x, 13.0f / 40.0f);
  EXPECT_FLOAT_EQ(s.source().size.x, 5.0f / 40.0f);
  EXPECT_FLOAT_EQ(s.source().size.y, 2.0f / 40.0f);
  EXPECT_EQ(s.blendMode(), BlendMode::Add);
  EXPECT_EQ(s.inputImage(), atlas.get());
  // Entirely outside: nothing is drawn.
  image->blit(atlas.get(), {30, 0}, IntBox2D::createFromValues(0, 0, 8, 8), BlendMode::None);
  EXPECT_EQ(image->states.size(), 1u);
}

TEST(ImageTest, ResizeWithinKeepsTheAspectRatio) {
  auto image = makeRef<RecordingImage>(400, 200);
  // The width needs a factor of 100 / 400 and the height 100 / 200; the smaller one applies to
  // both sides, giving 100 x 50.
  image->resizeWithin(100, 100);
  EXPECT_EQ(image->resized.x, 100);
  EXPECT_EQ(image->resized.y, 50);
  image->resize({7, 8}, false);
  EXPECT_EQ(image->resized.x, 7);
}

TEST(ImageTest, UnimplementedOperationsNameTheClass) {
  auto image = makeRef<RecordingImage>(4, 4);
  Image* base = image.get();
  VectorList<FloatPoint2D> points;
  EXPECT_RAISES(base->save("/tmp/x.png"), "Image save unimplemented for format!");
  EXPECT_RAISES(base->drawPoints(points, Pen()), "drawPoints unimplemented for class RecordingImage!");
  // The qualified call bypasses the override in RecordingImage and reaches the base body. The
  // message still names the object's own class, not Image.
  EXPECT_RAISES(base->Image::drawLines(points, Pen()), "drawLines unimplemented for class RecordingImage!");
  EXPECT_RAISES(base->fill(ColorRgba::black()), "fill unimplemented for class RecordingImage!");
  EXPECT_RAISES(base->create({1, 1}), "create unimplemented for class RecordingImage!");
  EXPECT_RAISES(base->Image::draw(DrawState::create(base)), "draw~DrawState unimplemented for class RecordingImage!");
}

TEST(DrawStateTest, DefaultsMatchTheDocumentedValues) {
  const DrawState s;
  EXPECT_TRUE(s.interpolate());
  EXPECT_FALSE(s.flipX());
  EXPECT_FALSE(s.flipY());
  EXPECT_TRUE(FloatTransform3D::equals(s.transform(), FloatTransform3D::identity()));
  // A viewport without area stands for the whole target, as getLocalViewport shows in the next
  // test.
  EXPECT_EQ(s.viewport().size.x, 0);
  EXPECT_FLOAT_EQ(s.source().size.x, 1.0f);
  EXPECT_FLOAT_EQ(s.destination().size.y, 1.0f);
  EXPECT_FLOAT_EQ(s.focalLength(), 0.0f);
  EXPECT_FLOAT_EQ(s.nearPlane(), 0.01f);
  EXPECT_FLOAT_EQ(s.farPlane(), 12500.0f);
  EXPECT_EQ(s.blendMode(), BlendMode::None);
  EXPECT_EQ(s.target(), nullptr);
  EXPECT_EQ(s.map(), nullptr);
  EXPECT_EQ(s.mesh(), nullptr);
}

TEST(DrawStateTest, LocalValuesConvertWithTheImageSizes) {
  auto target = makeRef<RecordingImage>(640, 480);
  auto input = makeRef<RecordingImage>(200, 100);
  const DrawState base = DrawState::create(target.get());
  // One zero side is enough to make the viewport empty: the height of 10 and the offset are
  // ignored and the full 640 x 480 comes back.
  const IntBox2D whole = base.setViewport(IntBox2D::createFromValues(5, 5, 0, 10)).getLocalViewport();
  EXPECT_EQ(whole.size.x, 640);
  EXPECT_EQ(whole.size.y, 480);
  const FloatBox2D source =
      base.setInputImage(input.get()).setSource(FloatBox2D::createFromValues(0.25f, 0, 0.5f, 1)).getLocalSource();
  // Source fractions are scaled by the input image, not the target: 0.25 * 200 = 50 and 0.5 * 200
  // = 100 across, 1 * 100 down.
  EXPECT_FLOAT_EQ(source.leftTop.x, 50.0f);
  EXPECT_FLOAT_EQ(source.size.x, 100.0f);
  EXPECT_FLOAT_EQ(source.size.y, 100.0f);
  EXPECT_FLOAT_EQ(base.getLocalOrigin().x, 320.0f);
  EXPECT_FLOAT_EQ(base.getLocalOrigin().y, 240.0f);
  // The focal length is stored as a fraction of the width passed in: 500 / 1000, with neither the
  // height of 800 nor the target's 640 involved.
  EXPECT_FLOAT_EQ(base.setFocalLengthPixels(500.0f, IntVector2D{1000, 800}).focalLength(), 0.5f);
  const FloatBox2D destination = base.setLocalDestination(IntBox2D::createFromValues(64, 48, 320, 240)).destination();
  // The reverse conversion divides by the target size: 64 / 640 = 0.1 and 240 / 480 = 0.5.
  EXPECT_FLOAT_EQ(destination.leftTop.x, 0.1f);
  EXPECT_FLOAT_EQ(destination.size.y, 0.5f);
}

TEST(DrawStateTest, BuildersReturnChangedCopies) {
  auto target = makeRef<RecordingImage>(10, 10);
  const DrawState base = DrawState::create(target.get());
  const DrawState a = base.setFlipX(true);
  const DrawState b = base.setInterpolate(false).setClipPlanes(1.0f, 2.0f);
  EXPECT_FALSE(base.flipX());
  EXPECT_TRUE(base.interpolate());
  EXPECT_TRUE(a.flipX());
  EXPECT_TRUE(a.interpolate());
  EXPECT_FALSE(b.flipX());
  EXPECT_FALSE(b.interpolate());
  EXPECT_FLOAT_EQ(b.farPlane(), 2.0f);
  EXPECT_FLOAT_EQ(base.farPlane(), 12500.0f);
  // Building and discarding states leaves reference counts alone.
  EXPECT_EQ(target->referenceCount(), 1);
}

TEST(DrawStateTest, WriteStartsAtTheCentreWithWhite) {
  auto target = makeRef<RecordingImage>(640, 480);
  auto atlas = makeRef<RecordingImage>(256, 192);
  DrawState::create(target.get()).setInputImage(atlas.get()).write("A");
  ASSERT_EQ(target->blits.size(), 1u);
  // The centre is where the first cell has its top left corner; the text itself is not centred
  // around it.
  EXPECT_EQ(target->blits[0].position.x, 320);
  EXPECT_EQ(target->blits[0].position.y, 240);
  auto image = makeRef<RecordingImage>(10, 10);
  DrawState::create(image.get()).draw();
  EXPECT_EQ(image->states.size(), 1u);
}

TEST(DrawStateTest, MissingImagesRaiseTheirMessages) {
  auto image = makeRef<RecordingImage>(10, 10);
  const DrawState empty;
  const DrawState noInput = DrawState::create(image.get());
  EXPECT_RAISES(empty.draw(), "Can't draw without a target.");
  // This state has neither target nor atlas, so the message also fixes the order of the checks:
  // target first.
  EXPECT_RAISES(empty.write("x"), "Can't write without a target.");
  EXPECT_RAISES(noInput.write("x"), "Can't write without a font atlas.");
  EXPECT_RAISES(empty.getLocalOrigin(), "Can't get local origin relative to a target that does not exist.");
  EXPECT_RAISES(empty.setReferenceTransform(FloatTransform3D::identity()),
                "Can't set reference transform relative to a target that does not exist.");
  EXPECT_RAISES(noInput.getLocalSource(), "Can't get local source relative to an inputImage that does not exist.");
  EXPECT_RAISES(empty.setLocalDestination(IntBox2D{}),
                "Can't set local destination relative to a target that does not exist.");
  EXPECT_RAISES(empty.getLocalViewport(), "Can't get local viewport relative to a target that does not exist.");
  // A viewport with area needs no target.
  EXPECT_EQ(empty.setViewport(IntBox2D::createFromValues(1, 2, 3, 4)).getLocalViewport().size.y, 4);
}

class TestMap : public Map {
 public:
  void use(Image*, const FloatTransform3D&, const FloatTransform3D&) override {}
};

// Counts destructions through a pointer shared by all copies, which makes the lifetime of a boxed
// value visible. The counter must outlive every copy, so the test declares it outside the map's
// scope.
struct Tracked {
  explicit Tracked(int* deaths) : deaths_(deaths) {}
  Tracked(const Tracked& other) : deaths_(other.deaths_) {}
  ~Tracked() { ++*deaths_; }
  int* deaths_;
};

TEST(MapTest, BoxedValuesAndImagesAreOwnedAndOtherObjectsAreNot) {
  int deaths = 0;
  auto image = makeRef<RecordingImage>(2, 2);
  {
    TestMap map;
    map.setParameter("alpha", 0.5f);
    map.setParameter("image", static_cast<Image*>(image.get()));
    {
      const Tracked value(&deaths);
      map.setParameter("tracked", value);
    }
    EXPECT_EQ(deaths, 1);  // the temporary; the box lives on
    map.setParameter("tracked", Tracked(&deaths));
    EXPECT_EQ(deaths, 3);  // the temporary and the first box
    map.setParameter("alpha", 2.0f);
    std::vector<std::string> keys;
    map.forEachParameter([&](const std::string& key, const ParameterEntry&) { keys.push_back(key); });
    // Setting "alpha" and "tracked" a second time replaced their entries, so three keys remain.
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "image", "tracked"}));
    EXPECT_FLOAT_EQ(*map.getParameterEntry("alpha")->as<float>(), 2.0f);
    EXPECT_EQ(map.getParameter("image"), image.get());
    // An image is held while the map may draw with it, once however often it is set.
    map.setParameter("image", image.get());
    EXPECT_TRUE(map.getParameterEntry("image")->owned());
    EXPECT_EQ(image->referenceCount(), 2);
    EXPECT_EQ(map.getParameter("missing"), nullptr);
  }
  // Destroying the map destroys the second box, the fourth death, and gives back its single
  // reference to the image.
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(image->referenceCount(), 1);
}

// Supplies render alone, so a call to update falls through to the base class.
class PlainMesh : public Mesh {
 public:
  void render() override {}
};

TEST(MeshTest, BaseUpdateNamesTheClass) {
  PlainMesh mesh;
  EXPECT_RAISES(mesh.update(nullptr, 0, nullptr, 0), "Mesh update unimplemented for class PlainMesh");
}

}  // namespace
}  // namespace stelmar
