#version 440

// The picture's colour filter: every pixel's plain (not premultiplied)
// colour goes through the 4 × 4 gain, then the offset is added; colours are
// in 0..1.

layout(location = 0) in vec2 coord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    mat4 colorGain;
    vec4 colorOffset;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 pixel = texture(source, coord);
    // Where nothing was drawn (outside a zoomed-out picture) nothing is
    // added either.
    if (pixel.a <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    vec4 plain = vec4(pixel.rgb / pixel.a, pixel.a);
    vec4 result = clamp(colorGain * plain + colorOffset, 0.0, 1.0);
    fragColor = vec4(result.rgb * result.a, result.a) * qt_Opacity;
}
