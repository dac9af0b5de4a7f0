// The voices: vocal-like murmurs that follow the rhythm of each line. A line is written in
// romaji; every mora becomes a short burst of consonant noise and a voiced vowel shaped by
// three formant filters, with the speaker's pitch falling through the phrase ("?" rises at
// the end, "!" lifts the last word, "," is a breath). Midori (A) speaks low and slow,
// Chinatsu (B) higher and quicker. "A017" is the short one the sound dialog's test plays.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "demogen/assets.h"
#include "demogen/sound_files.h"
#include "demogen/synth.h"

namespace demogen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr float kRate = float(kSoundRate);

struct Speaker {
  float pitch;     // Hz at the start of a phrase
  float mora;      // seconds per mora
  float formants;  // scale of the vowel formants
  float lively;    // pitch movement
};

// 1 / h^1.1 for the harmonics of the voice source.
const std::array<float, 32> kHarmonicGain = [] {
  std::array<float, 32> g{};
  for (int h = 1; h < 32; ++h) g[size_t(h)] = 1.0f / std::pow(float(h), 1.1f);
  return g;
}();

constexpr Speaker kMidori{215, 0.135f, 1.1f, 0.5f};
constexpr Speaker kChinatsu{275, 0.11f, 1.16f, 1.0f};

struct Vowel {
  float f1, f2, f3;
};

Vowel VowelOf(char v) {
  switch (v) {
    case 'a': return {850, 1400, 2800};
    case 'i': return {320, 2700, 3300};
    case 'u': return {380, 1500, 2600};
    case 'e': return {550, 2200, 2900};
    case 'o': return {520, 950, 2800};
    default: return {260, 1200, 2600};  // the moraic n, hummed
  }
}

// A two-pole resonator (band-pass) whose centre can move from sample to sample.
struct Resonator {
  float y1 = 0, y2 = 0;
  float Run(float x, float hz, float bandwidth) {
    float r = std::exp(-float(kTau) * bandwidth / (2 * kRate) * 2);
    float c = 2 * r * std::cos(float(kTau) * hz / kRate);
    float y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1, y1 = y;
    return y;
  }
};

struct Mora {
  std::string consonant;
  char vowel = 'a';  // 'n' for the moraic n, ' ' for a pause
  float length = 1;  // in morae
  float lift = 0;    // pitch change at its end, in octaves
};

bool IsVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

std::vector<Mora> Parse(const std::string& text) {
  std::vector<Mora> out;
  std::string consonant;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (IsVowel(c)) {
      out.push_back(Mora{consonant, c});
      consonant.clear();
    } else if (c == 'n' && (i + 1 == text.size() || !IsVowel(text[i + 1]))) {
      out.push_back(Mora{"", 'n'});
    } else if (c == '-' && !out.empty()) {
      out.back().length += 1;
    } else if (c == ',' || c == '.') {
      out.push_back(Mora{"", ' ', c == ',' ? 1.2f : 1.6f});
    } else if (c == '?' && !out.empty()) {
      out.back().lift = 0.45f;
    } else if (c == '!' && !out.empty()) {
      out.back().lift = 0.25f;
    } else if (c != ' ') {
      consonant += c;
    }
  }
  return out;
}

Mono Speak(const Speaker& who, const std::string& text, uint64_t seed) {
  Random random(seed);
  const std::vector<Mora> morae = Parse(text);
  float total = 0.04f;
  for (const Mora& m : morae) total += m.length * who.mora;
  Mono out(size_t((total + 0.05f) * kRate), 0.0f);
  Resonator f1, f2, f3, hiss;
  double phase = 0;
  float t0 = 0.04f, pitch = who.pitch;
  Vowel current = VowelOf('a');
  for (size_t k = 0; k < morae.size(); ++k) {
    const Mora& m = morae[k];
    const float length = m.length * who.mora;
    const int start = int(t0 * kRate), frames = int(length * kRate);
    t0 += length;
    if (m.vowel == ' ') continue;
    // The phrase falls; each mora wobbles a little; marks lift the end.
    const float progress = float(k) / float(std::max<size_t>(1, morae.size() - 1));
    const float base = who.pitch * std::pow(2.0f, -0.25f * progress + who.lively * random.Range(-0.05f, 0.05f));
    const Vowel target = VowelOf(m.vowel);
    const std::string& c = m.consonant;
    const bool unvoiced =
        c == "k" || c == "t" || c == "p" || c == "s" || c == "sh" || c == "ch" || c == "ts" || c == "h" || c == "f";
    const bool fricative = c == "s" || c == "sh" || c == "h" || c == "f" || c == "z" || c == "j";
    const bool nasal = c == "n" || c == "m";
    const float onset = c.empty() ? 0 : fricative ? 0.055f : nasal ? 0.04f : 0.02f;
    for (int i = 0; i < frames && start + i < int(out.size()); ++i) {
      float t = float(i) / kRate, u = float(i) / float(frames);
      // Formants glide from the last vowel to this one; pitch eases towards its target.
      float glide = std::min(1.0f, t / 0.035f);
      float hz1 = (current.f1 + (target.f1 - current.f1) * glide) * who.formants;
      float hz2 = (current.f2 + (target.f2 - current.f2) * glide) * who.formants;
      float hz3 = (current.f3 + (target.f3 - current.f3) * glide) * who.formants;
      float goal = base * std::pow(2.0f, m.lift * u * u);
      pitch += (goal - pitch) * 0.002f;
      phase += kTau * pitch / kRate;
      // The harmonics below 4.2 kHz, each 1/h^1.1 as strong, by the sine recurrence.
      const float s1 = float(std::sin(phase)), twice_cos = 2 * float(std::cos(phase));
      float previous = 0, current_sine = s1, source = 0;
      for (int h = 1; float(h) * pitch < 4200; ++h) {
        source += current_sine * kHarmonicGain[std::min(h, 31)];
        float next = twice_cos * current_sine - previous;
        previous = current_sine, current_sine = next;
      }
      float voiced = t < onset ? (unvoiced ? 0.0f : nasal ? 0.35f : 0.5f) : 1.0f;
      float env = std::min(1.0f, u / 0.12f) * std::min(1.0f, (1 - u) / 0.2f);
      if (nasal && t < onset) hz1 = 260, hz2 = 1100;
      float v = f1.Run(source, hz1, 90) * 1.0f + f2.Run(source, hz2, 120) * 0.55f + f3.Run(source, hz3, 180) * 0.25f;
      float noise = 0;
      if (!c.empty() && t < onset + 0.01f) {
        float burst = fricative ? 0.5f : 1.2f * std::exp(-t / 0.008f);
        float centre = c == "s" || c == "z" ? 5200 : c == "sh" || c == "ch" || c == "j" ? 3200 : c == "h" ? 1800 : 2600;
        noise = hiss.Run(random.Uniform() * 2 - 1, centre, 900) * burst * (unvoiced ? 1.0f : 0.4f);
      }
      out[size_t(start + i)] += (v * voiced * env * (m.vowel == 'n' ? 0.6f : 1.0f)) * 0.9f + noise * 2.2f * env;
    }
    current = target;
  }
  LowPass(out, 5000);
  float peak = 1e-6f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  for (float& v : out) v *= 0.7f / peak;
  Envelope(out, 0.005f, 0.03f);
  return out;
}

struct Line {
  const char* name;
  const Speaker* who;
  const char* text;
};

const Line kLines[] = {
    {"A001", &kMidori, "... kita no ne."},
    {"A002", &kMidori, "kaze ga oshiete kureta no."},
    {"A003", &kMidori, "fufu, shinjite kurerun da."},
    {"A004", &kMidori, "watashi wa kazami midori."},
    {"A005", &kMidori, "ohayo-, kyo- mo ii kaze."},
    {"A006", &kMidori, "mirarechatta."},
    {"A007", &kMidori, "kite kuretan da. yukata, niau?"},
    {"A008", &kMidori, "kitto kirei."},
    {"A009", &kMidori, "watashi, kono machi o hanareru no."},
    {"A010", &kMidori, "demo, kaze wa doko e demo todoku kara."},
    {"A011", &kMidori, "ramune, hitotsu kudasai."},
    {"A017", &kMidori, "un"},
    {"B001", &kChinatsu, "a-! moshikashite?"},
    {"B002", &kChinatsu, "so- da yo, chinatsu!"},
    {"B003", &kChinatsu, "mainichi kite mo ii kara ne!"},
    {"B004", &kChinatsu, "koko, koko! sakana ga ippai!"},
    {"B005", &kChinatsu, "irasshaimase! nante ne."},
    {"B006", &kChinatsu, "kocchi kocchi!"},
    {"B007", &kChinatsu, "wa-! mite mite!"},
    {"B008", &kChinatsu, "oboeteru?"},
    {"B009", &kChinatsu, "watashi, maitoshi matteta n da yo."},
};

}  // namespace

std::vector<Asset> MakeVoices() {
  std::vector<Asset> out;
  uint64_t seed = 1;
  for (const Line& line : kLines) {
    Mono voice = Speak(*line.who, line.text, seed++);
    out.push_back({std::string("voice/") + line.name + ".ogg", EncodeOgg(voice, 1, kSoundRate, 0.1f)});
  }
  return out;
}

}  // namespace demogen
