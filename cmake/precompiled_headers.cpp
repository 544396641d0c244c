// The source of the target that compiles the shared precompiled header
// (cmake/LunaveoPrecompiledHeaders.cmake); it holds no code of its own.
