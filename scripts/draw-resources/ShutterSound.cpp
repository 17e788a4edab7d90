/*
 * Synthesises a short camera-shutter sound and packs it as a WAVE file. synthesise sums, for each
 * sample, a winder whir and two clicks, all fed by one noise stream tilted towards the high end.
 * toPcm scales the peak to 85 % of the 16-bit range, and shutterSoundWave writes the RIFF header
 * and the samples little-endian. The fixed seed and parameters give the same bytes on every run.
 */
#include "ShutterSound.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int sampleRate = 22050;
constexpr double lengthSeconds = 0.4;
constexpr double twoPi = 2 * std::numbers::pi;

// A fixed-seed generator, so that every run writes the same file.
class Noise
{
public:
    double next()
    {
        // Xorshift with shifts 13, 17 and 5: a nonzero state stays nonzero, and state / 2^31 - 1
        // lies in [-1, 1).
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t m_state = 0x9e3779b9u;
};

struct Click
{
    double start;     // seconds
    double loudness;  // 0 to 1
    double ringHigh;  // Hz, the metal of the blade
    double ringLow;   // Hz, the body of the camera
};

// A sharp burst of bright noise over two damped rings.
double clickAt(const Click &click, double t, double noise)
{
    const double since = t - click.start;
    if (since < 0) {
        return 0;
    }
    // Everything fades in over 0.4 ms (half loud at 0.2 ms), while the burst decays over 3.5 ms,
    // the high ring over 6 ms and the low ring over 18 ms.
    const double attack = std::min(1.0, since / 0.0004);
    const double burst = noise * std::exp(-since / 0.0035);
    const double high = 0.45 * std::sin(twoPi * click.ringHigh * since) * std::exp(-since / 0.006);
    const double low = 0.35 * std::sin(twoPi * click.ringLow * since) * std::exp(-since / 0.018);
    return click.loudness * attack * (burst + high + low);
}

// The winder: quiet rough noise with a ratchet tick every 1/55 s.
double whirAt(double t, double noise)
{
    constexpr double begin = 0.17, end = 0.37;
    if (t < begin || t > end) {
        return 0;
    }
    const double phase = (t - begin) / (end - begin);
    // A half sine: silent at 0.17 s and 0.37 s, full at 0.27 s.
    const double swell = std::sin(std::numbers::pi * phase);
    const double sinceTick = std::fmod(t - begin, 1.0 / 55);
    // Ticks recur every 1/55 s, about 18.2 ms, and decay over 1.5 ms, raising the noise level from
    // 0.05 up to 0.21.
    const double tick = std::exp(-sinceTick / 0.0015);
    return swell * noise * (0.05 + 0.16 * tick);
}

std::vector<double> synthesise()
{
    const Click clicks[] = {{0.004, 1.0, 2350, 820}, {0.112, 0.75, 2050, 690}};
    const int count = static_cast<int>(sampleRate * lengthSeconds);
    std::vector<double> samples(count);
    Noise noise;
    double previousNoise = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double white = noise.next();
        const double bright = white - 0.85 * previousNoise; // tilt the noise towards the high end
        previousNoise = white;
        double value = whirAt(t, bright);
        for (const Click &click : clicks) {
            value += clickAt(click, t, bright);
        }
        samples[i] = value;
    }
    const int fade = sampleRate / 100;
    for (int i = 0; i < fade; ++i) {
        // At 22050 Hz the fade spans the last 220 samples (10 ms), scaled linearly down, and the
        // very last one is multiplied by 0.
        samples[count - 1 - i] *= static_cast<double>(i) / fade;
    }
    return samples;
}

std::vector<std::int16_t> toPcm(const std::vector<double> &samples)
{
    double peak = 0;
    for (double value : samples) {
        peak = std::max(peak, std::abs(value));
    }
    // The loudest sample maps to 0.85 * 32767, about 27852; all-zero input gets gain 0 and stays
    // silent.
    const double gain = peak > 0 ? 0.85 * 32767 / peak : 0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (double value : samples) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(value * gain)));
    }
    return pcm;
}

} // namespace

QByteArray shutterSoundWave()
{
    const std::vector<std::int16_t> pcm = toPcm(synthesise());
    constexpr quint16 channels = 1, bitsPerSample = 16;
    constexpr quint16 blockAlign = channels * bitsPerSample / 8;
    const quint32 dataBytes = static_cast<quint32>(pcm.size()) * blockAlign;

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts all that follows this field: WAVE (4 bytes), the fmt chunk (24) and the
    // data header (8), 36 bytes in all, plus the samples, 8820 * 2 = 17640 bytes.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVE", 4);
    out.writeRawData("fmt ", 4);
    // fmt chunk: 16 bytes long, format 1 (PCM), one channel, 22050 Hz, 44100 bytes per second,
    // 2-byte frames, 16 bits.
    out << quint32(16) << quint16(1) << channels << quint32(sampleRate) << quint32(sampleRate * blockAlign)
        << blockAlign << bitsPerSample;
    out.writeRawData("data", 4);
    out << dataBytes;
    for (std::int16_t sample : pcm) {
        out << qint16(sample);
    }
    return file;
}
