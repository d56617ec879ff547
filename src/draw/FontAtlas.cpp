/*
 * Compiles three atlas texts into the program and hands them out as views of static storage, which
 * stay valid for the whole run.
 */
#include "draw/FontAtlas.h"

namespace stelmar {

namespace {

constexpr char kContextAtlas[] =
#include "draw/fonts/ContextAtlas.inc"
    ;

constexpr char kLoggerAtlas[] =
#include "draw/fonts/LoggerAtlas.inc"
    ;

constexpr char kSmallAtlas[] =
#include "draw/fonts/SmallAtlas.inc"
    ;

}  // namespace

// The subtracted one is the literal's terminating zero.
std::string_view contextAtlasText() { return std::string_view(kContextAtlas, sizeof(kContextAtlas) - 1); }
std::string_view loggerAtlasText() { return std::string_view(kLoggerAtlas, sizeof(kLoggerAtlas) - 1); }
std::string_view smallAtlasText() { return std::string_view(kSmallAtlas, sizeof(kSmallAtlas) - 1); }

}  // namespace stelmar
