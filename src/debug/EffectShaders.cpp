/*
 * Builds the GLSL ES 3.00 fragment shader texts of the image effects, each paired with the names
 * of its uniforms, and hands them out by index. Loading the module assembles the whole table from
 * a few text helpers and registers its release with the cleanup registry. Outside that span get
 * raises. Callers receive references into the table, so these last only until the cleanup runs.
 * Each uniform name in the table has to match a declaration in the shader text beside it.
 */
#include "debug/EffectShaders.h"

#include <memory>

#include "base/CleanupRegistry.h"
#include "base/Closure.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "base/Owner.h"

namespace stelmar {

namespace {

// Null until the module loads and again after the cleanup; get uses this to tell whether the table
// can be read.
std::unique_ptr<std::vector<EffectShaderSource>> gSources;

// The unused parameter is there to fit the closure that the module registers.
void freeSources(void*) { gSources.reset(); }

// The common start of the shader texts. The version directive has to come first in GLSL ES 3.00,
// and fragment shaders have no default float precision, so both are written before anything else.
// The input coordinate is declared only for shaders that read it.
std::string header(const char* precision, const char* outputType, bool readsCoordinate) {
  std::string text = format("#version 300 es\nprecision %s float;\n", precision);
  if (readsCoordinate) text += "in vec2 fragmentTextureCoordinate;\n";
  text += format("out %s outColor;\n", outputType);
  return text;
}

// A symmetric blur over 2 x taps + 1 samples of `texture0` along `offset`.
std::string blur(const char* outputType, const char* channels, const std::vector<const char*>& weights) {
  // The first weight belongs to the centre and each further one to a pair of samples, k steps
  // either side, found through abs(k). Five weights give 4 taps and 9 samples. The list must hold
  // at least one weight, or the array size would be 0.
  const int32_t taps = static_cast<int32_t>(weights.size()) - 1;
  std::string list;
  // The weights are passed as text so that their digits reach the shader unchanged, without a
  // float being formatted on the way.
  for (const char* w : weights) list += std::string(list.empty() ? "" : ", ") + w;
  return header("mediump", outputType, true) +
         "uniform sampler2D texture0;\n"
         "uniform vec2 offset;\n" +
         format("const float weights[%d] = float[%d](", taps + 1, taps + 1) + list +
         ");\n"
         "void main() {\n  " +
         outputType + " sum = " + outputType +
         "(0.0);\n" + format("  for (int k = -%d; k <= %d; ++k) {\n", taps, taps) +
         "    sum += texture(texture0, fragmentTextureCoordinate + float(k) * offset)." + channels +
         " * weights[abs(k)];\n"
         "  }\n"
         "  outColor = sum;\n"
         "}\n";
}

// Folds the samples from startIndex to endIndex, both included, into one value: -2 to 2 reads
// five. The start value must not influence the result, so it is 0.0 for max and 1.0 for min with
// texture values from 0 to 1. It is also the output when startIndex is above endIndex.
std::string rangeExtreme(const char* function, const char* start) {
  return header("mediump", "float", true) +
         "uniform sampler2D textureInput;\n"
         "uniform vec2 offset;\n"
         "uniform int startIndex;\n"
         "uniform int endIndex;\n"
         "void main() {\n"
         "  float result = " +
         start +
         ";\n"
         "  for (int s = startIndex; s <= endIndex; ++s) {\n"
         "    result = " +
         function +
         "(result, texture(textureInput, fragmentTextureCoordinate + float(s) * offset).r);\n"
         "  }\n"
         "  outColor = result;\n"
         "}\n";
}

// Gives every pixel the same four numbers, so no coordinate is declared. The value must be text
// that fits inside a vec4 constructor.
std::string constantTint(const char* value) {
  return header("highp", "vec4", false) +
         "uniform vec4 color;\n"
         "void main() {\n"
         "  outColor = vec4(" +
         value +
         ");\n"
         "}\n";
}

std::vector<EffectShaderSource> buildSources() {
  // Sized up front because the entries are set by index; a new constant needs an assignment below,
  // or its entry stays empty.
  std::vector<EffectShaderSource> s(kEffectShaderCount);
  // gl_FragCoord lies at pixel centres, so int() turns 0.5, 1.5, 2.5 into columns 0, 1, 2. Even
  // columns read at plus the offset and odd ones at minus, which spreads two sampling positions
  // over neighbouring pixels.
  s[kLumaSampling] = {header("highp", "float", true) +
                          "uniform sampler2D textureLuma;\n"
                          "uniform vec2 sampleOffset;\n"
                          "void main() {\n"
                          "  vec2 c = fragmentTextureCoordinate;\n"
                          "  if (int(gl_FragCoord.x) % 2 == 0) {\n"
                          "    outColor = texture(textureLuma, c + sampleOffset).r;\n"
                          "  } else {\n"
                          "    outColor = texture(textureLuma, c - sampleOffset).r;\n"
                          "  }\n"
                          "}\n",
                      {"textureLuma", "sampleOffset"}};
  // Maps luma through a 3D table: the first axis is the luma value, the other two the place on the
  // screen. The place is scaled about the centre, so a sampleScale of 0.75 turns 0 to 1 into 0.125
  // to 0.875. sampler3D has no default precision in GLSL ES 3.00 and needs its own statement.
  // Setting SHOW_ORIGINAL to 1 leaves one side of the diagonal unmapped; SHOW_DIAGRAM plots each
  // bucket's curve in one corner of it, and only that block reads bucketSize.
  s[kLumaLookup3D] = {header("highp", "float", true) +
                          "precision highp sampler3D;\n"
                          "#define SHOW_ORIGINAL 0\n"
                          "#define SHOW_DIAGRAM 0\n"
                          "uniform sampler2D texture0;\n"
                          "uniform sampler3D textureMap;\n"
                          "uniform vec2 outputSize;\n"
                          "uniform vec2 sampleScale;\n"
                          "uniform vec2 bucketSize;\n"
                          "void main() {\n"
                          "  vec2 screen = gl_FragCoord.xy / outputSize;\n"
                          "  vec2 location = (screen - 0.5) * sampleScale + 0.5;\n"
                          "  float value = texture(texture0, fragmentTextureCoordinate).r;\n"
                          "  float mapped = texture(textureMap, vec3(value, location)).r;\n"
                          "#if SHOW_ORIGINAL\n"
                          "  if (screen.x < screen.y) mapped = value;\n"
                          "#endif\n"
                          "#if SHOW_DIAGRAM\n"
                          "  vec2 bucket = gl_FragCoord.xy / bucketSize;\n"
                          "  vec2 inBucket = fract(bucket);\n"
                          "  if (inBucket.x < 0.3 && inBucket.y < 0.5) {\n"
                          "    vec2 centre = (floor(bucket) + 0.5) * bucketSize / outputSize;\n"
                          "    vec2 centreLocation = (centre - 0.5) * sampleScale + 0.5;\n"
                          "    float curve = texture(textureMap, vec3(inBucket.x / 0.3, centreLocation)).r;\n"
                          "    mapped = inBucket.y / 0.5 < curve ? 1.0 : 0.0;\n"
                          "  }\n"
                          "#endif\n"
                          "  outColor = mapped;\n"
                          "}\n",
                      {"texture0", "textureMap", "outputSize", "sampleScale", "bucketSize"}};
  // Converts to RGB only to get the saturation; the hue is the angle of the chroma vector, brought
  // from -pi to pi into 0 to 1. With u at 0 and v positive the angle is 0 and the hue 0.5; with v
  // at 0 and u positive it is 0.75. The 0.03 keeps black from dividing by zero and damps dark
  // colours: high 0.03 and low 0 give 0.5 instead of 1.
  s[kHueSaturation] = {header("highp", "vec2", true) +
                           "uniform sampler2D textureLuma;\n"
                           "uniform sampler2D textureColor;\n"
                           "void main() {\n"
                           "  vec2 c = fragmentTextureCoordinate;\n"
                           "  float y = texture(textureLuma, c).r * 255.0;\n"
                           "  vec2 uv = texture(textureColor, c).rg * 255.0 - 127.5;\n"
                           "  float u = uv.x;\n"
                           "  float v = uv.y;\n"
                           "  float r = (y + 1.40199 * v) / 255.0;\n"
                           "  float g = (y - 0.71413 * v - 0.34413 * u) / 255.0;\n"
                           "  float b = (y + 1.772 * u) / 255.0;\n"
                           "  float high = max(r, max(g, b));\n"
                           "  float low = min(r, min(g, b));\n"
                           "  float saturation = (high - low) / (high + 0.03);\n"
                           "  float hue = atan(u, v) / 6.283185307 + 0.5;\n"
                           "  outColor = vec2(hue, saturation);\n"
                           "}\n",
                       {"textureLuma", "textureColor"}};
  // Scales chroma by the change in luma so that colour keeps pace with a new brightness. The
  // originals are read at the quad's coordinate, the new luma at the output pixel's own position.
  // A factor of 1 keeps the balanced colour, 0 gives grey and more than 1 moves it further from
  // 0.5. With darkSaturation 0, luma going from 0.3 to 0.6 gives about 1.99, so a chroma of 0.6
  // becomes about 0.7. The 0.001 avoids a division by zero on black.
  s[kColourRestore] = {header("highp", "vec2", true) +
                           "#define SHOW_ORIGINAL 0\n"
                           "uniform sampler2D textureUV;\n"
                           "uniform sampler2D textureOriginalY;\n"
                           "uniform sampler2D textureNewY;\n"
                           "uniform vec2 outputSize;\n"
                           "uniform vec2 scaleStart;\n"
                           "uniform vec2 scaleEnd;\n"
                           "uniform float darkSaturation;\n"
                           "void main() {\n"
                           "  vec2 c = fragmentTextureCoordinate;\n"
                           "  vec2 screen = gl_FragCoord.xy / outputSize;\n"
                           "  vec2 inputColor = texture(textureUV, c).rg;\n"
                           "  float inputLuma = texture(textureOriginalY, c).r;\n"
                           "  float newLuma = texture(textureNewY, screen).r;\n"
                           "  vec2 balanced = mix(scaleStart, scaleEnd, inputColor);\n"
                           "  float factor = (newLuma + darkSaturation) / (inputLuma + 0.001);\n"
                           "  vec2 result = mix(vec2(0.5, 0.5), balanced, factor);\n"
                           "#if SHOW_ORIGINAL\n"
                           "  if (screen.x < screen.y) result = inputColor;\n"
                           "#endif\n"
                           "  outColor = result;\n"
                           "}\n",
                       {"textureUV", "textureOriginalY", "textureNewY", "outputSize", "scaleStart", "scaleEnd",
                        "darkSaturation"}};
  // Counting each weight but the first twice, they add up to 1, so a flat area keeps its value;
  // changed weights should do the same. The direction and step come from the offset uniform.
  s[kBlur9] = {blur("vec2", "rg",
                    {"0.30609960381750906", "0.22810200165706573", "0.0943904557242651", "0.021690008747390646",
                     "0.002767731962523918"}),
               {"texture0", "offset"}};
  // Eight weights make 7 taps and 15 samples on one channel; these also add up to 1 when mirrored.
  s[kBlur15] = {blur("float", "r",
                     {"0.15144468046442036", "0.1410045051645909", "0.11380723852605479", "0.07962779935118192",
                      "0.048296701671937975", "0.025393827358369793", "0.011574354612399454",
                      "0.004573233083254876"}),
                {"texture0", "offset"}};
  // The vertical coordinate is flipped and both are divided by imageScale about the centre: at
  // scale 1, c.y 0 becomes 1 and takes colorBottom. The green and blue of the chosen colour are
  // mixed into the two channels by its alpha, so alpha 0 leaves the texture as it is. Its red is
  // not read.
  s[kTopBottomColour] = {header("highp", "vec2", true) +
                             "uniform sampler2D texture0;\n"
                             "uniform vec4 colorTop;\n"
                             "uniform vec4 colorBottom;\n"
                             "uniform vec2 imageScale;\n"
                             "void main() {\n"
                             "  vec2 c = fragmentTextureCoordinate;\n"
                             "  vec2 location = vec2(c.x - 0.5, 0.5 - c.y) / imageScale + 0.5;\n"
                             "  vec4 colour = location.y < 0.5 ? colorTop : colorBottom;\n"
                             "  outColor = mix(texture(texture0, location).rg, colour.gb, colour.a);\n"
                             "}\n",
                         {"texture0", "colorTop", "colorBottom", "imageScale"}};
  // Works in pixels from the centre so that the aspect ratio does not distort the circle. At a
  // corner r is half the strength: strength 1 gives 0.5 and theta about 0.927, so the sample comes
  // from nearer the centre. The test for r 0 avoids 0 / 0 and uses the limit, 1. The strength is a
  // divisor and must not be 0.
  s[kRadialCorrection] = {header("highp", "vec2", true) +
                              "uniform sampler2D texture0;\n"
                              "uniform vec2 outputSize;\n"
                              "uniform float strength;\n"
                              "void main() {\n"
                              "  vec2 halfSize = outputSize / 2.0;\n"
                              "  float radius = length(outputSize) / strength;\n"
                              "  vec2 p = fragmentTextureCoordinate * outputSize - halfSize;\n"
                              "  float r = length(p) / radius;\n"
                              "  float theta = r == 0.0 ? 1.0 : atan(r) / r;\n"
                              "  outColor = texture(texture0, (halfSize + theta * p) / outputSize).rg;\n"
                              "}\n",
                          {"texture0", "outputSize", "strength"}};
  // step gives 1 when the value equals the threshold, and 0 only below it.
  s[kThreshold] = {header("highp", "float", true) +
                       "uniform sampler2D textureInput;\n"
                       "uniform float threshold;\n"
                       "void main() {\n"
                       "  outColor = step(threshold, texture(textureInput, fragmentTextureCoordinate).r);\n"
                       "}\n",
                   {"textureInput", "threshold"}};
  // Ratio 0 shows textureA and 1 shows textureB; 0.2 and 0.6 at ratio 0.25 give 0.3.
  s[kBlend] = {header("mediump", "float", true) +
                   "uniform sampler2D textureA;\n"
                   "uniform sampler2D textureB;\n"
                   "uniform float ratio;\n"
                   "void main() {\n"
                   "  vec2 c = fragmentTextureCoordinate;\n"
                   "  outColor = mix(texture(textureA, c).r, texture(textureB, c).r, ratio);\n"
                   "}\n",
               {"textureA", "textureB", "ratio"}};
  // Expects averages in red and maxima in green, the layout that kAverageMax writes. With that
  // pass along one axis and this one along the other, the result covers a 25 x 25 block. The
  // distance d is 0 in the centre and 1 in the corners, about 0.71 in the middle of an edge, and
  // moves the mask from centerMask to edgeMask. The mask's x weighs the average and its y the
  // maximum.
  s[kMaskedAverageMax] = {header("mediump", "float", true) +
                              "uniform sampler2D textureAverageMax;\n"
                              "uniform vec2 offset;\n"
                              "uniform vec2 centerMask;\n"
                              "uniform vec2 edgeMask;\n"
                              "void main() {\n"
                              "  vec2 c = fragmentTextureCoordinate;\n"
                              "  float sum = 0.0;\n"
                              "  float maximum = 0.0;\n"
                              "  for (int s = -12; s <= 12; ++s) {\n"
                              "    vec2 t = texture(textureAverageMax, c + float(s) * offset).rg;\n"
                              "    sum += t.r;\n"
                              "    maximum = max(maximum, t.g);\n"
                              "  }\n"
                              "  float d = length(c - 0.5) * (2.0 / 1.414213562);\n"
                              "  vec2 mask = mix(centerMask, edgeMask, d);\n"
                              "  outColor = sum / 25.0 * mask.x + maximum * mask.y;\n"
                              "}\n",
                          {"textureAverageMax", "offset", "centerMask", "edgeMask"}};
  // The divisor 25 is the number of steps from -12 to 12, so the two have to change together. The
  // multiplier scales the average and the maximum alike.
  s[kAverageMax] = {header("mediump", "vec2", true) +
                        "uniform sampler2D textureInput;\n"
                        "uniform vec2 offset;\n"
                        "uniform float multiplier;\n"
                        "void main() {\n"
                        "  float sum = 0.0;\n"
                        "  float maximum = 0.0;\n"
                        "  for (int s = -12; s <= 12; ++s) {\n"
                        "    float t = texture(textureInput, fragmentTextureCoordinate + float(s) * offset).r;\n"
                        "    sum += t;\n"
                        "    maximum = max(maximum, t);\n"
                        "  }\n"
                        "  outColor = vec2(sum / 25.0, maximum) * multiplier;\n"
                        "}\n",
                    {"textureInput", "offset", "multiplier"}};
  s[kRangeMaximum] = {rangeExtreme("max", "0.0"), {"textureInput", "offset", "startIndex", "endIndex"}};
  s[kRangeMinimum] = {rangeExtreme("min", "1.0"), {"textureInput", "offset", "startIndex", "endIndex"}};
  // The two images are read at different coordinates: the later one at the output pixel, the
  // earlier one at the quad's coordinate, so the quad can shift the earlier image into line.
  // reciprocalSize has to be 1 / the output size to bring pixel positions into 0 to 1.
  s[kAbsoluteDifference] = {header("mediump", "float", true) +
                                "uniform sampler2D textureBefore;\n"
                                "uniform sampler2D textureAfter;\n"
                                "uniform vec2 reciprocalSize;\n"
                                "void main() {\n"
                                "  vec2 screen = gl_FragCoord.xy * reciprocalSize;\n"
                                "  outColor = abs(texture(textureAfter, screen).r - "
                                "texture(textureBefore, fragmentTextureCoordinate).r);\n"
                                "}\n",
                            {"textureBefore", "textureAfter", "reciprocalSize"}};
  // Compares local structure instead of brightness: first and second differences over 3 pixels on
  // both axes, divided by the largest of the five samples, so that a plain gain in brightness
  // cancels out. With up 0.4, down 0.6 and the rest 0.5 the first component is 0.2 / 0.6, about
  // 0.33, and the others are 0. Differences no larger than the subtractor come out as 0.
  s[kDerivativeDifference] = {
      header("mediump", "float", true) +
          "uniform sampler2D textureBefore;\n"
          "uniform sampler2D textureAfter;\n"
          "uniform vec2 reciprocalSize;\n"
          "uniform float subtractor;\n"
          "vec4 derivative(sampler2D t, vec2 l) {\n"
          "  float centre = texture(t, l).r;\n"
          "  float up = texture(t, l + vec2(0.0, -3.0) * reciprocalSize).r;\n"
          "  float down = texture(t, l + vec2(0.0, 3.0) * reciprocalSize).r;\n"
          "  float left = texture(t, l + vec2(-3.0, 0.0) * reciprocalSize).r;\n"
          "  float right = texture(t, l + vec2(3.0, 0.0) * reciprocalSize).r;\n"
          "  float m = max(max(max(centre, up), max(down, left)), right);\n"
          "  return vec4(down - up, right - left, down + up - 2.0 * centre, left + right - 2.0 * centre) / m;\n"
          "}\n"
          "void main() {\n"
          "  vec2 screen = gl_FragCoord.xy * reciprocalSize;\n"
          "  vec4 before = derivative(textureBefore, fragmentTextureCoordinate);\n"
          "  vec4 after = derivative(textureAfter, screen);\n"
          "  outColor = max(0.0, length(before - after) - subtractor);\n"
          "}\n",
      {"textureBefore", "textureAfter", "reciprocalSize", "subtractor"}};
  // Takes four samples on a tilted square around the point and keeps their mean and their spread.
  // The smoothness is 1 - 5 x the larger spread, at least 0: a spread of 0.1 halves the difference
  // and 0.2 removes it, which mutes edges that moved slightly. The brightness is 0.9 x the larger
  // mean + 0.1, never 0 as a divisor. Flat areas going from 0.2 to 0.5 give 0.3 / 0.55, about
  // 0.55, before the subtractor. Sample steps use inputReciprocalSize, while reciprocalSize only
  // turns output pixels into coordinates.
  s[kSampledDifference] = {
      header("mediump", "float", true) +
          "uniform sampler2D textureBefore;\n"
          "uniform sampler2D textureAfter;\n"
          "uniform vec2 reciprocalSize;\n"
          "uniform vec2 inputReciprocalSize;\n"
          "uniform float subtractor;\n"
          "vec2 sampled(sampler2D t, vec2 l) {\n"
          "  float a = texture(t, l + vec2(1.0, 2.0) * inputReciprocalSize).r;\n"
          "  float b = texture(t, l + vec2(2.0, -1.0) * inputReciprocalSize).r;\n"
          "  float c = texture(t, l + vec2(-2.0, 1.0) * inputReciprocalSize).r;\n"
          "  float d = texture(t, l + vec2(-1.0, -2.0) * inputReciprocalSize).r;\n"
          "  float high = max(max(a, b), max(c, d));\n"
          "  float low = min(min(a, b), min(c, d));\n"
          "  return vec2((a + b + c + d) * 0.25, high - low);\n"
          "}\n"
          "void main() {\n"
          "  vec2 screen = gl_FragCoord.xy * reciprocalSize;\n"
          "  vec2 before = sampled(textureBefore, fragmentTextureCoordinate);\n"
          "  vec2 after = sampled(textureAfter, screen);\n"
          "  float smoothness = max(0.0, mix(1.0, -4.0, max(after.y, before.y)));\n"
          "  float brightness = mix(max(before.x, after.x), 1.0, 0.1);\n"
          "  outColor = abs(after.x - before.x) * smoothness / brightness - subtractor;\n"
          "}\n",
      {"textureBefore", "textureAfter", "reciprocalSize", "inputReciprocalSize", "subtractor"}};
  s[kConstantTintYellow] = {constantTint("0.5, 0.5, 0.0, 0.15"), {"color"}};
  s[kConstantTintShade] = {constantTint("0.0, 0.0, 0.0, 0.15"), {"color"}};
  return s;
}

}  // namespace

const EffectShaderSource& EffectShaders::get(int32_t index) {
  // This check has to come before the table is read at the end, because the pointer is null
  // outside the loaded span.
  Debug::errorIf(gSources == nullptr, "EffectShaders: the effect shader module is not loaded");
  Debug::errorIf(index < 0 || index >= kEffectShaderCount,
                 format("EffectShaders: shader index %d is outside 0 to %d", index, kEffectShaderCount - 1));
  return (*gSources)[static_cast<size_t>(index)];
}

Module& effectShadersModule() {
  // The local static is built on the first call, and later calls return the same module.
  static Module module("effectShaders", {}, [] {
    gSources = std::make_unique<std::vector<EffectShaderSource>>(buildSources());
    // Registered only after the table is built, so a build that throws leaves no cleanup behind.
    // Each run of this function makes a new table and registers its release again.
    CleanupRegistry::registerClosure(Closure<>{&freeSources, nullptr, Owner::Static}, 0);
  });
  return module;
}

}  // namespace stelmar
