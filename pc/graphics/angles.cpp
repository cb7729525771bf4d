// Angles of the BGI's arcs without the maths library (whose loading alone
// costs more resident memory than the rest of the graphics): the cosine and
// sine of each whole degree, as the C library gives them for d * pi / 180,
// the angle of an outline point, and rounding half away from zero.
#include "pc/graphics/angles.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pc::graphics_detail {
namespace {

// One row of the degree table, holding both values for the same whole degree. DegreeCos and
// DegreeSin index it by the angle alone, so row d has to stay at index d; the aggregate
// initialisers below also depend on the cosine being declared before the sine. AngleOf goes the
// other way, from a direction to degrees, and does not read the table.
struct CosSin {
  // The last bits matter where a product is later rounded. The table's sine of 30 degrees is
  // 0.49999999999999994 and its cosine of 60 degrees is 0.5000000000000001, so with a factor of 1
  // RoundHalfAway gives 0 for the first and 1 for the second. Tidying either value to 0.5 would
  // therefore move a rounded point by one.
  double cos, sin;
};

// {cos, sin} of d * pi / 180 for d = 0..359, bit for bit (checked by the tests).
constexpr std::array<CosSin, 360> kDegrees{{
    {0x1.0000000000000p+0, 0x0.0p+0},                 // 0
    {0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd1ep-6},     // 1
    {0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc27p-5},     // 2
    {0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc90dp-5},     // 3
    {0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5128p-4},     // 4
    {0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28102p-4},     // 5
    {0x1.fd31f94f867c6p-1, 0x1.ac2609b3c576bp-4},     // 6
    {0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d3p-4},     // 7
    {0x1.fb046a930947ap-1, 0x1.1d06c968d9e19p-3},     // 8
    {0x1.f9b24942fe45cp-1, 0x1.4060b67a85375p-3},     // 9
    {0x1.f838b8c811c17p-1, 0x1.63a1a7e0b7389p-3},     // 10
    {0x1.f697d6938b6c2p-1, 0x1.86c6ddd76624fp-3},     // 11
    {0x1.f4cfc327a0080p-1, 0x1.a9cd9ac4258f5p-3},     // 12
    {0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc675p-3},     // 13
    {0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91dp-3},     // 14
    {0x1.ee8dd4748bf15p-1, 0x1.0907dc1930690p-2},     // 15
    {0x1.ec2a7e35e7b80p-1, 0x1.1a40add328e29p-2},     // 16
    {0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5c8p-2},     // 17
    {0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe94fp-2},     // 18
    {0x1.e41b02bfeb4cbp-1, 0x1.4d61bd000cddbp-2},     // 19
    {0x1.e11f642522d1cp-1, 0x1.5e3a8748a0bf5p-2},     // 20
    {0x1.ddfe40effb805p-1, 0x1.6ef801fced33cp-2},     // 21
    {0x1.dab7d7997cb58p-1, 0x1.7f98deee59681p-2},     // 22
    {0x1.d74c6982c666fp-1, 0x1.901bd2298ffaap-2},     // 23
    {0x1.d3bc3aeff7f95p-1, 0x1.a07f921061ad0p-2},     // 24
    {0x1.d0079302dd767p-1, 0x1.b0c2d77379853p-2},     // 25
    {0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c8p-2},     // 26
    {0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44de00p-2},     // 27
    {0x1.c411b4f6d2708p-1, 0x1.e0bd274245079p-2},     // 28
    {0x1.bfce277d339c6p-1, 0x1.f071eedefa0edp-2},     // 29
    {0x1.bb67ae8584cabp-1, 0x1.fffffffffffffp-2},     // 30
    {0x1.b6dea1e76eadep-1, 0x1.07b3120fddf13p-1},     // 31
    {0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1},     // 32
    {0x1.ad663a8ae2fdcp-1, 0x1.16daed770771dp-1},     // 33
    {0x1.a8779cda8eea4p-1, 0x1.1e4e88411fd13p-1},     // 34
    {0x1.a367e59158747p-1, 0x1.25abcf87c4978p-1},     // 35
    {0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},     // 36
    {0x1.98e6c0ea27a14p-1, 0x1.342119455beb6p-1},     // 37
    {0x1.9376253f463d2p-1, 0x1.3b37fb1bdc938p-1},     // 38
    {0x1.8de613515a328p-1, 0x1.4236484487abdp-1},     // 39
    {0x1.8836fa2cf5039p-1, 0x1.491b7523c161cp-1},     // 40
    {0x1.82694b4a11c38p-1, 0x1.4fe6f81384fd3p-1},     // 41
    {0x1.7c7d7a833bec2p-1, 0x1.5698496e20bd8p-1},     // 42
    {0x1.7673fe0c86983p-1, 0x1.5d2ee398c9c2bp-1},     // 43
    {0x1.704d4e6a54d39p-1, 0x1.63aa430e07310p-1},     // 44
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},     // 45
    {0x1.63aa430e07311p-1, 0x1.704d4e6a54d38p-1},     // 46
    {0x1.5d2ee398c9c2bp-1, 0x1.7673fe0c86982p-1},     // 47
    {0x1.5698496e20bd8p-1, 0x1.7c7d7a833bec1p-1},     // 48
    {0x1.4fe6f81384fd4p-1, 0x1.82694b4a11c37p-1},     // 49
    {0x1.491b7523c161dp-1, 0x1.8836fa2cf5039p-1},     // 50
    {0x1.4236484487abep-1, 0x1.8de613515a327p-1},     // 51
    {0x1.3b37fb1bdc939p-1, 0x1.9376253f463d2p-1},     // 52
    {0x1.342119455beb7p-1, 0x1.98e6c0ea27a14p-1},     // 53
    {0x1.2cf2304755a5ep-1, 0x1.9e3779b97f4a8p-1},     // 54
    {0x1.25abcf87c4979p-1, 0x1.a367e59158747p-1},     // 55
    {0x1.1e4e88411fd12p-1, 0x1.a8779cda8eea5p-1},     // 56
    {0x1.16daed770771ep-1, 0x1.ad663a8ae2fdbp-1},     // 57
    {0x1.0f5193eacdd2ap-1, 0x1.b2335c2cda945p-1},     // 58
    {0x1.07b3120fddf15p-1, 0x1.b6dea1e76eaddp-1},     // 59
    {0x1.0000000000001p-1, 0x1.bb67ae8584caap-1},     // 60
    {0x1.f071eedefa0eep-2, 0x1.bfce277d339c6p-1},     // 61
    {0x1.e0bd27424507ap-2, 0x1.c411b4f6d2707p-1},     // 62
    {0x1.d0e2e2b44de01p-2, 0x1.c83201d3d2c6cp-1},     // 63
    {0x1.c0e45dabe05c9p-2, 0x1.cc2ebbb5638cap-1},     // 64
    {0x1.b0c2d77379853p-2, 0x1.d0079302dd767p-1},     // 65
    {0x1.a07f921061ad1p-2, 0x1.d3bc3aeff7f95p-1},     // 66
    {0x1.901bd2298ffaep-2, 0x1.d74c6982c666ep-1},     // 67
    {0x1.7f98deee59680p-2, 0x1.dab7d7997cb58p-1},     // 68
    {0x1.6ef801fced33ep-2, 0x1.ddfe40effb805p-1},     // 69
    {0x1.5e3a8748a0bf7p-2, 0x1.e11f642522d1bp-1},     // 70
    {0x1.4d61bd000cdddp-2, 0x1.e41b02bfeb4cap-1},     // 71
    {0x1.3c6ef372fe950p-2, 0x1.e6f0e134454ffp-1},     // 72
    {0x1.2b637cf83d5c8p-2, 0x1.e9a0c6e7bdb1fp-1},     // 73
    {0x1.1a40add328e29p-2, 0x1.ec2a7e35e7b80p-1},     // 74
    {0x1.0907dc1930690p-2, 0x1.ee8dd4748bf15p-1},     // 75
    {0x1.ef74bf2e4b923p-3, 0x1.f0ca99f79ba25p-1},     // 76
    {0x1.ccb3236cdc672p-3, 0x1.f2e0a214e870fp-1},     // 77
    {0x1.a9cd9ac4258fap-3, 0x1.f4cfc327a007fp-1},     // 78
    {0x1.86c6ddd766253p-3, 0x1.f697d6938b6c2p-1},     // 79
    {0x1.63a1a7e0b738cp-3, 0x1.f838b8c811c17p-1},     // 80
    {0x1.4060b67a85377p-3, 0x1.f9b24942fe45cp-1},     // 81
    {0x1.1d06c968d9e22p-3, 0x1.fb046a9309479p-1},     // 82
    {0x1.f32d44c4f62d4p-4, 0x1.fc2f025a23e8bp-1},     // 83
    {0x1.ac2609b3c576bp-4, 0x1.fd31f94f867c6p-1},     // 84
    {0x1.64fd6b8c28100p-4, 0x1.fe0d3b41815a2p-1},     // 85
    {0x1.1db8f6d6a5133p-4, 0x1.fec0b7170fff6p-1},     // 86
    {0x1.acbc748efc921p-5, 0x1.ff4c5ed12e61dp-1},     // 87
    {0x1.1de58c9f7dc37p-5, 0x1.ffb0278bf0567p-1},     // 88
    {0x1.1df0b2b89dcf7p-6, 0x1.ffec097f5af8ap-1},     // 89
    {0x1.1a62633145c07p-54, 0x1.0000000000000p+0},    // 90
    {-0x1.1df0b2b89dd14p-6, 0x1.ffec097f5af8ap-1},    // 91
    {-0x1.1de58c9f7dc05p-5, 0x1.ffb0278bf0567p-1},    // 92
    {-0x1.acbc748efc8efp-5, 0x1.ff4c5ed12e61dp-1},    // 93
    {-0x1.1db8f6d6a512ap-4, 0x1.fec0b7170fff6p-1},    // 94
    {-0x1.64fd6b8c28107p-4, 0x1.fe0d3b41815a2p-1},    // 95
    {-0x1.ac2609b3c5762p-4, 0x1.fd31f94f867c7p-1},    // 96
    {-0x1.f32d44c4f62cbp-4, 0x1.fc2f025a23e8cp-1},    // 97
    {-0x1.1d06c968d9e16p-3, 0x1.fb046a930947ap-1},    // 98
    {-0x1.4060b67a8537bp-3, 0x1.f9b24942fe45bp-1},    // 99
    {-0x1.63a1a7e0b7388p-3, 0x1.f838b8c811c17p-1},    // 100
    {-0x1.86c6ddd76624fp-3, 0x1.f697d6938b6c2p-1},    // 101
    {-0x1.a9cd9ac4258eep-3, 0x1.f4cfc327a0080p-1},    // 102
    {-0x1.ccb3236cdc66ep-3, 0x1.f2e0a214e870fp-1},    // 103
    {-0x1.ef74bf2e4b91fp-3, 0x1.f0ca99f79ba25p-1},    // 104
    {-0x1.0907dc1930692p-2, 0x1.ee8dd4748bf15p-1},    // 105
    {-0x1.1a40add328e27p-2, 0x1.ec2a7e35e7b80p-1},    // 106
    {-0x1.2b637cf83d5c6p-2, 0x1.e9a0c6e7bdb20p-1},    // 107
    {-0x1.3c6ef372fe94ep-2, 0x1.e6f0e13445500p-1},    // 108
    {-0x1.4d61bd000cdd7p-2, 0x1.e41b02bfeb4cbp-1},    // 109
    {-0x1.5e3a8748a0bf5p-2, 0x1.e11f642522d1cp-1},    // 110
    {-0x1.6ef801fced33cp-2, 0x1.ddfe40effb805p-1},    // 111
    {-0x1.7f98deee59682p-2, 0x1.dab7d7997cb58p-1},    // 112
    {-0x1.901bd2298ffa8p-2, 0x1.d74c6982c666fp-1},    // 113
    {-0x1.a07f921061acep-2, 0x1.d3bc3aeff7f96p-1},    // 114
    {-0x1.b0c2d77379851p-2, 0x1.d0079302dd768p-1},    // 115
    {-0x1.c0e45dabe05cap-2, 0x1.cc2ebbb5638c9p-1},    // 116
    {-0x1.d0e2e2b44ddffp-2, 0x1.c83201d3d2c6dp-1},    // 117
    {-0x1.e0bd274245074p-2, 0x1.c411b4f6d2709p-1},    // 118
    {-0x1.f071eedefa0ecp-2, 0x1.bfce277d339c7p-1},    // 119
    {-0x1.ffffffffffffcp-2, 0x1.bb67ae8584cabp-1},    // 120
    {-0x1.07b3120fddf14p-1, 0x1.b6dea1e76eadep-1},    // 121
    {-0x1.0f5193eacdd29p-1, 0x1.b2335c2cda946p-1},    // 122
    {-0x1.16daed770771dp-1, 0x1.ad663a8ae2fdbp-1},    // 123
    {-0x1.1e4e88411fd11p-1, 0x1.a8779cda8eea5p-1},    // 124
    {-0x1.25abcf87c4976p-1, 0x1.a367e59158749p-1},    // 125
    {-0x1.2cf2304755a5dp-1, 0x1.9e3779b97f4a8p-1},    // 126
    {-0x1.342119455beb7p-1, 0x1.98e6c0ea27a13p-1},    // 127
    {-0x1.3b37fb1bdc939p-1, 0x1.9376253f463d2p-1},    // 128
    {-0x1.4236484487abcp-1, 0x1.8de613515a329p-1},    // 129
    {-0x1.491b7523c161dp-1, 0x1.8836fa2cf5039p-1},    // 130
    {-0x1.4fe6f81384fd6p-1, 0x1.82694b4a11c35p-1},    // 131
    {-0x1.5698496e20bd8p-1, 0x1.7c7d7a833bec2p-1},    // 132
    {-0x1.5d2ee398c9c2ap-1, 0x1.7673fe0c86983p-1},    // 133
    {-0x1.63aa430e0730ep-1, 0x1.704d4e6a54d3bp-1},    // 134
    {-0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},    // 135
    {-0x1.704d4e6a54d39p-1, 0x1.63aa430e0730fp-1},    // 136
    {-0x1.7673fe0c86982p-1, 0x1.5d2ee398c9c2cp-1},    // 137
    {-0x1.7c7d7a833bec0p-1, 0x1.5698496e20bd9p-1},    // 138
    {-0x1.82694b4a11c37p-1, 0x1.4fe6f81384fd4p-1},    // 139
    {-0x1.8836fa2cf5038p-1, 0x1.491b7523c161ep-1},    // 140
    {-0x1.8de613515a326p-1, 0x1.4236484487ac0p-1},    // 141
    {-0x1.9376253f463d1p-1, 0x1.3b37fb1bdc93ap-1},    // 142
    {-0x1.98e6c0ea27a15p-1, 0x1.342119455beb5p-1},    // 143
    {-0x1.9e3779b97f4a7p-1, 0x1.2cf2304755a5fp-1},    // 144
    {-0x1.a367e59158745p-1, 0x1.25abcf87c497bp-1},    // 145
    {-0x1.a8779cda8eea4p-1, 0x1.1e4e88411fd13p-1},    // 146
    {-0x1.ad663a8ae2fddp-1, 0x1.16daed770771cp-1},    // 147
    {-0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1},    // 148
    {-0x1.b6dea1e76eaddp-1, 0x1.07b3120fddf15p-1},    // 149
    {-0x1.bb67ae8584cabp-1, 0x1.fffffffffffffp-2},    // 150
    {-0x1.bfce277d339c6p-1, 0x1.f071eedefa0efp-2},    // 151
    {-0x1.c411b4f6d2706p-1, 0x1.e0bd27424507ep-2},    // 152
    {-0x1.c83201d3d2c6cp-1, 0x1.d0e2e2b44de02p-2},    // 153
    {-0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c6p-2},    // 154
    {-0x1.d0079302dd767p-1, 0x1.b0c2d77379854p-2},    // 155
    {-0x1.d3bc3aeff7f94p-1, 0x1.a07f921061ad5p-2},    // 156
    {-0x1.d74c6982c666dp-1, 0x1.901bd2298ffb2p-2},    // 157
    {-0x1.dab7d7997cb57p-1, 0x1.7f98deee59685p-2},    // 158
    {-0x1.ddfe40effb805p-1, 0x1.6ef801fced33bp-2},    // 159
    {-0x1.e11f642522d1bp-1, 0x1.5e3a8748a0bf8p-2},    // 160
    {-0x1.e41b02bfeb4cap-1, 0x1.4d61bd000cde2p-2},    // 161
    {-0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe951p-2},    // 162
    {-0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5cdp-2},    // 163
    {-0x1.ec2a7e35e7b7ep-1, 0x1.1a40add328e32p-2},    // 164
    {-0x1.ee8dd4748bf14p-1, 0x1.0907dc1930695p-2},    // 165
    {-0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91dp-3},    // 166
    {-0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc66dp-3},    // 167
    {-0x1.f4cfc327a0080p-1, 0x1.a9cd9ac4258f5p-3},    // 168
    {-0x1.f697d6938b6c2p-1, 0x1.86c6ddd766255p-3},    // 169
    {-0x1.f838b8c811c17p-1, 0x1.63a1a7e0b7387p-3},    // 170
    {-0x1.f9b24942fe45bp-1, 0x1.4060b67a85379p-3},    // 171
    {-0x1.fb046a9309479p-1, 0x1.1d06c968d9e24p-3},    // 172
    {-0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d8p-4},    // 173
    {-0x1.fd31f94f867c6p-1, 0x1.ac2609b3c577fp-4},    // 174
    {-0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28124p-4},    // 175
    {-0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5138p-4},    // 176
    {-0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc90ap-5},    // 177
    {-0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc00p-5},    // 178
    {-0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd09p-6},    // 179
    {-0x1.0000000000000p+0, 0x1.1a62633145c07p-53},   // 180
    {-0x1.ffec097f5af8ap-1, -0x1.1df0b2b89dcc2p-6},   // 181
    {-0x1.ffb0278bf0567p-1, -0x1.1de58c9f7dc1dp-5},   // 182
    {-0x1.ff4c5ed12e61dp-1, -0x1.acbc748efc8e7p-5},   // 183
    {-0x1.fec0b7170fff7p-1, -0x1.1db8f6d6a5106p-4},   // 184
    {-0x1.fe0d3b41815a2p-1, -0x1.64fd6b8c280f2p-4},   // 185
    {-0x1.fd31f94f867c7p-1, -0x1.ac2609b3c574ep-4},   // 186
    {-0x1.fc2f025a23e8bp-1, -0x1.f32d44c4f62e6p-4},   // 187
    {-0x1.fb046a9309479p-1, -0x1.1d06c968d9e1cp-3},   // 188
    {-0x1.f9b24942fe45cp-1, -0x1.4060b67a85370p-3},   // 189
    {-0x1.f838b8c811c17p-1, -0x1.63a1a7e0b738ep-3},   // 190
    {-0x1.f697d6938b6c2p-1, -0x1.86c6ddd76624cp-3},   // 191
    {-0x1.f4cfc327a0080p-1, -0x1.a9cd9ac4258ecp-3},   // 192
    {-0x1.f2e0a214e870fp-1, -0x1.ccb3236cdc674p-3},   // 193
    {-0x1.f0ca99f79ba25p-1, -0x1.ef74bf2e4b915p-3},   // 194
    {-0x1.ee8dd4748bf16p-1, -0x1.0907dc1930689p-2},   // 195
    {-0x1.ec2a7e35e7b80p-1, -0x1.1a40add328e26p-2},   // 196
    {-0x1.e9a0c6e7bdb20p-1, -0x1.2b637cf83d5c1p-2},   // 197
    {-0x1.e6f0e134454ffp-1, -0x1.3c6ef372fe955p-2},   // 198
    {-0x1.e41b02bfeb4cap-1, -0x1.4d61bd000cdddp-2},   // 199
    {-0x1.e11f642522d1cp-1, -0x1.5e3a8748a0bf4p-2},   // 200
    {-0x1.ddfe40effb805p-1, -0x1.6ef801fced33fp-2},   // 201
    {-0x1.dab7d7997cb58p-1, -0x1.7f98deee59681p-2},   // 202
    {-0x1.d74c6982c666fp-1, -0x1.901bd2298ffa7p-2},   // 203
    {-0x1.d3bc3aeff7f97p-1, -0x1.a07f921061acap-2},   // 204
    {-0x1.d0079302dd768p-1, -0x1.b0c2d77379850p-2},   // 205
    {-0x1.cc2ebbb5638cbp-1, -0x1.c0e45dabe05c2p-2},   // 206
    {-0x1.c83201d3d2c6fp-1, -0x1.d0e2e2b44ddf7p-2},   // 207
    {-0x1.c411b4f6d2707p-1, -0x1.e0bd27424507ap-2},   // 208
    {-0x1.bfce277d339c7p-1, -0x1.f071eedefa0ebp-2},   // 209
    {-0x1.bb67ae8584caap-1, -0x1.0000000000001p-1},   // 210
    {-0x1.b6dea1e76eadep-1, -0x1.07b3120fddf13p-1},   // 211
    {-0x1.b2335c2cda946p-1, -0x1.0f5193eacdd29p-1},   // 212
    {-0x1.ad663a8ae2fdcp-1, -0x1.16daed770771dp-1},   // 213
    {-0x1.a8779cda8eea6p-1, -0x1.1e4e88411fd11p-1},   // 214
    {-0x1.a367e59158749p-1, -0x1.25abcf87c4976p-1},   // 215
    {-0x1.9e3779b97f4a9p-1, -0x1.2cf2304755a5dp-1},   // 216
    {-0x1.98e6c0ea27a16p-1, -0x1.342119455beb4p-1},   // 217
    {-0x1.9376253f463d4p-1, -0x1.3b37fb1bdc935p-1},   // 218
    {-0x1.8de613515a327p-1, -0x1.4236484487abfp-1},   // 219
    {-0x1.8836fa2cf5039p-1, -0x1.491b7523c161cp-1},   // 220
    {-0x1.82694b4a11c36p-1, -0x1.4fe6f81384fd5p-1},   // 221
    {-0x1.7c7d7a833bec2p-1, -0x1.5698496e20bd8p-1},   // 222
    {-0x1.7673fe0c86983p-1, -0x1.5d2ee398c9c2ap-1},   // 223
    {-0x1.704d4e6a54d38p-1, -0x1.63aa430e07311p-1},   // 224
    {-0x1.6a09e667f3bcep-1, -0x1.6a09e667f3bccp-1},   // 225
    {-0x1.63aa430e07313p-1, -0x1.704d4e6a54d36p-1},   // 226
    {-0x1.5d2ee398c9c2fp-1, -0x1.7673fe0c8697fp-1},   // 227
    {-0x1.5698496e20bdap-1, -0x1.7c7d7a833bec0p-1},   // 228
    {-0x1.4fe6f81384fd7p-1, -0x1.82694b4a11c34p-1},   // 229
    {-0x1.491b7523c161ep-1, -0x1.8836fa2cf5038p-1},   // 230
    {-0x1.4236484487abbp-1, -0x1.8de613515a32ap-1},   // 231
    {-0x1.3b37fb1bdc937p-1, -0x1.9376253f463d3p-1},   // 232
    {-0x1.342119455beb6p-1, -0x1.98e6c0ea27a14p-1},   // 233
    {-0x1.2cf2304755a5fp-1, -0x1.9e3779b97f4a7p-1},   // 234
    {-0x1.25abcf87c497bp-1, -0x1.a367e59158745p-1},   // 235
    {-0x1.1e4e88411fd16p-1, -0x1.a8779cda8eea2p-1},   // 236
    {-0x1.16daed770771cp-1, -0x1.ad663a8ae2fdcp-1},   // 237
    {-0x1.0f5193eacdd2bp-1, -0x1.b2335c2cda945p-1},   // 238
    {-0x1.07b3120fddf16p-1, -0x1.b6dea1e76eadcp-1},   // 239
    {-0x1.0000000000004p-1, -0x1.bb67ae8584ca8p-1},   // 240
    {-0x1.f071eedefa0e9p-2, -0x1.bfce277d339c8p-1},   // 241
    {-0x1.e0bd274245078p-2, -0x1.c411b4f6d2708p-1},   // 242
    {-0x1.d0e2e2b44de03p-2, -0x1.c83201d3d2c6cp-1},   // 243
    {-0x1.c0e45dabe05cep-2, -0x1.cc2ebbb5638c8p-1},   // 244
    {-0x1.b0c2d7737985cp-2, -0x1.d0079302dd765p-1},   // 245
    {-0x1.a07f921061acfp-2, -0x1.d3bc3aeff7f96p-1},   // 246
    {-0x1.901bd2298ffacp-2, -0x1.d74c6982c666ep-1},   // 247
    {-0x1.7f98deee59686p-2, -0x1.dab7d7997cb57p-1},   // 248
    {-0x1.6ef801fced344p-2, -0x1.ddfe40effb804p-1},   // 249
    {-0x1.5e3a8748a0c01p-2, -0x1.e11f642522d1ap-1},   // 250
    {-0x1.4d61bd000cddbp-2, -0x1.e41b02bfeb4cbp-1},   // 251
    {-0x1.3c6ef372fe952p-2, -0x1.e6f0e134454ffp-1},   // 252
    {-0x1.2b637cf83d5cep-2, -0x1.e9a0c6e7bdb1ep-1},   // 253
    {-0x1.1a40add328e24p-2, -0x1.ec2a7e35e7b81p-1},   // 254
    {-0x1.0907dc193068ep-2, -0x1.ee8dd4748bf15p-1},   // 255
    {-0x1.ef74bf2e4b91fp-3, -0x1.f0ca99f79ba25p-1},   // 256
    {-0x1.ccb3236cdc67ep-3, -0x1.f2e0a214e870ep-1},   // 257
    {-0x1.a9cd9ac425906p-3, -0x1.f4cfc327a007fp-1},   // 258
    {-0x1.86c6ddd766267p-3, -0x1.f697d6938b6c1p-1},   // 259
    {-0x1.63a1a7e0b7389p-3, -0x1.f838b8c811c17p-1},   // 260
    {-0x1.4060b67a8537bp-3, -0x1.f9b24942fe45bp-1},   // 261
    {-0x1.1d06c968d9e07p-3, -0x1.fb046a930947ap-1},   // 262
    {-0x1.f32d44c4f62bdp-4, -0x1.fc2f025a23e8cp-1},   // 263
    {-0x1.ac2609b3c5764p-4, -0x1.fd31f94f867c7p-1},   // 264
    {-0x1.64fd6b8c28108p-4, -0x1.fe0d3b41815a2p-1},   // 265
    {-0x1.1db8f6d6a513cp-4, -0x1.fec0b7170fff6p-1},   // 266
    {-0x1.acbc748efc952p-5, -0x1.ff4c5ed12e61dp-1},   // 267
    {-0x1.1de58c9f7dc89p-5, -0x1.ffb0278bf0566p-1},   // 268
    {-0x1.1df0b2b89dd1ap-6, -0x1.ffec097f5af8ap-1},   // 269
    {-0x1.a79394c9e8a0ap-53, -0x1.0000000000000p+0},  // 270
    {0x1.1df0b2b89dcb0p-6, -0x1.ffec097f5af8ap-1},    // 271
    {0x1.1de58c9f7dc54p-5, -0x1.ffb0278bf0567p-1},    // 272
    {0x1.acbc748efc91ep-5, -0x1.ff4c5ed12e61dp-1},    // 273
    {0x1.1db8f6d6a5122p-4, -0x1.fec0b7170fff7p-1},    // 274
    {0x1.64fd6b8c280eep-4, -0x1.fe0d3b41815a2p-1},    // 275
    {0x1.ac2609b3c5749p-4, -0x1.fd31f94f867c7p-1},    // 276
    {0x1.f32d44c4f62e2p-4, -0x1.fc2f025a23e8bp-1},    // 277
    {0x1.1d06c968d9e1ap-3, -0x1.fb046a930947ap-1},    // 278
    {0x1.4060b67a8536ep-3, -0x1.f9b24942fe45cp-1},    // 279
    {0x1.63a1a7e0b737cp-3, -0x1.f838b8c811c18p-1},    // 280
    {0x1.86c6ddd76623bp-3, -0x1.f697d6938b6c3p-1},    // 281
    {0x1.a9cd9ac4258dap-3, -0x1.f4cfc327a0081p-1},    // 282
    {0x1.ccb3236cdc672p-3, -0x1.f2e0a214e870fp-1},    // 283
    {0x1.ef74bf2e4b913p-3, -0x1.f0ca99f79ba26p-1},    // 284
    {0x1.0907dc1930697p-2, -0x1.ee8dd4748bf14p-1},    // 285
    {0x1.1a40add328e2dp-2, -0x1.ec2a7e35e7b7fp-1},    // 286
    {0x1.2b637cf83d5c7p-2, -0x1.e9a0c6e7bdb1fp-1},    // 287
    {0x1.3c6ef372fe94cp-2, -0x1.e6f0e13445500p-1},    // 288
    {0x1.4d61bd000cdd5p-2, -0x1.e41b02bfeb4ccp-1},    // 289
    {0x1.5e3a8748a0bebp-2, -0x1.e11f642522d1dp-1},    // 290
    {0x1.6ef801fced32fp-2, -0x1.ddfe40effb808p-1},    // 291
    {0x1.7f98deee59680p-2, -0x1.dab7d7997cb58p-1},    // 292
    {0x1.901bd2298ffa6p-2, -0x1.d74c6982c6670p-1},    // 293
    {0x1.a07f921061ad7p-2, -0x1.d3bc3aeff7f94p-1},    // 294
    {0x1.b0c2d77379856p-2, -0x1.d0079302dd767p-1},    // 295
    {0x1.c0e45dabe05c8p-2, -0x1.cc2ebbb5638cap-1},    // 296
    {0x1.d0e2e2b44ddfep-2, -0x1.c83201d3d2c6ep-1},    // 297
    {0x1.e0bd274245072p-2, -0x1.c411b4f6d2709p-1},    // 298
    {0x1.f071eedefa0e3p-2, -0x1.bfce277d339c9p-1},    // 299
    {0x1.0000000000001p-1, -0x1.bb67ae8584caap-1},    // 300
    {0x1.07b3120fddf13p-1, -0x1.b6dea1e76eadep-1},    // 301
    {0x1.0f5193eacdd28p-1, -0x1.b2335c2cda947p-1},    // 302
    {0x1.16daed7707719p-1, -0x1.ad663a8ae2fdep-1},    // 303
    {0x1.1e4e88411fd0dp-1, -0x1.a8779cda8eea8p-1},    // 304
    {0x1.25abcf87c4978p-1, -0x1.a367e59158747p-1},    // 305
    {0x1.2cf2304755a5cp-1, -0x1.9e3779b97f4a9p-1},    // 306
    {0x1.342119455beb3p-1, -0x1.98e6c0ea27a16p-1},    // 307
    {0x1.3b37fb1bdc93bp-1, -0x1.9376253f463d0p-1},    // 308
    {0x1.4236484487abep-1, -0x1.8de613515a327p-1},    // 309
    {0x1.491b7523c161cp-1, -0x1.8836fa2cf503ap-1},    // 310
    {0x1.4fe6f81384fd2p-1, -0x1.82694b4a11c39p-1},    // 311
    {0x1.5698496e20bd4p-1, -0x1.7c7d7a833bec5p-1},    // 312
    {0x1.5d2ee398c9c27p-1, -0x1.7673fe0c86987p-1},    // 313
    {0x1.63aa430e0730ap-1, -0x1.704d4e6a54d3ep-1},    // 314
    {0x1.6a09e667f3bcbp-1, -0x1.6a09e667f3bcep-1},    // 315
    {0x1.704d4e6a54d36p-1, -0x1.63aa430e07313p-1},    // 316
    {0x1.7673fe0c86984p-1, -0x1.5d2ee398c9c29p-1},    // 317
    {0x1.7c7d7a833bec2p-1, -0x1.5698496e20bd7p-1},    // 318
    {0x1.82694b4a11c36p-1, -0x1.4fe6f81384fd5p-1},    // 319
    {0x1.8836fa2cf5037p-1, -0x1.491b7523c161fp-1},    // 320
    {0x1.8de613515a325p-1, -0x1.4236484487ac1p-1},    // 321
    {0x1.9376253f463cep-1, -0x1.3b37fb1bdc93ep-1},    // 322
    {0x1.98e6c0ea27a14p-1, -0x1.342119455beb6p-1},    // 323
    {0x1.9e3779b97f4a7p-1, -0x1.2cf2304755a60p-1},    // 324
    {0x1.a367e59158745p-1, -0x1.25abcf87c497cp-1},    // 325
    {0x1.a8779cda8eea2p-1, -0x1.1e4e88411fd17p-1},    // 326
    {0x1.ad663a8ae2fdcp-1, -0x1.16daed770771cp-1},    // 327
    {0x1.b2335c2cda940p-1, -0x1.0f5193eacdd32p-1},    // 328
    {0x1.b6dea1e76eadcp-1, -0x1.07b3120fddf16p-1},    // 329
    {0x1.bb67ae8584ca8p-1, -0x1.0000000000004p-1},    // 330
    {0x1.bfce277d339c7p-1, -0x1.f071eedefa0eap-2},    // 331
    {0x1.c411b4f6d2707p-1, -0x1.e0bd274245079p-2},    // 332
    {0x1.c83201d3d2c6cp-1, -0x1.d0e2e2b44de04p-2},    // 333
    {0x1.cc2ebbb5638cbp-1, -0x1.c0e45dabe05c1p-2},    // 334
    {0x1.d0079302dd765p-1, -0x1.b0c2d7737985dp-2},    // 335
    {0x1.d3bc3aeff7f96p-1, -0x1.a07f921061ad0p-2},    // 336
    {0x1.d74c6982c666bp-1, -0x1.901bd2298ffbcp-2},    // 337
    {0x1.dab7d7997cb57p-1, -0x1.7f98deee59687p-2},    // 338
    {0x1.ddfe40effb803p-1, -0x1.6ef801fced345p-2},    // 339
    {0x1.e11f642522d1cp-1, -0x1.5e3a8748a0bf3p-2},    // 340
    {0x1.e41b02bfeb4c8p-1, -0x1.4d61bd000cdebp-2},    // 341
    {0x1.e6f0e134454ffp-1, -0x1.3c6ef372fe953p-2},    // 342
    {0x1.e9a0c6e7bdb21p-1, -0x1.2b637cf83d5bfp-2},    // 343
    {0x1.ec2a7e35e7b7ep-1, -0x1.1a40add328e34p-2},    // 344
    {0x1.ee8dd4748bf15p-1, -0x1.0907dc193068fp-2},    // 345
    {0x1.f0ca99f79ba25p-1, -0x1.ef74bf2e4b922p-3},    // 346
    {0x1.f2e0a214e870ep-1, -0x1.ccb3236cdc681p-3},    // 347
    {0x1.f4cfc327a007fp-1, -0x1.a9cd9ac425909p-3},    // 348
    {0x1.f697d6938b6c2p-1, -0x1.86c6ddd76624ap-3},    // 349
    {0x1.f838b8c811c16p-1, -0x1.63a1a7e0b73abp-3},    // 350
    {0x1.f9b24942fe45bp-1, -0x1.4060b67a8537ep-3},    // 351
    {0x1.fb046a9309479p-1, -0x1.1d06c968d9e29p-3},    // 352
    {0x1.fc2f025a23e8bp-1, -0x1.f32d44c4f6301p-4},    // 353
    {0x1.fd31f94f867c6p-1, -0x1.ac2609b3c5768p-4},    // 354
    {0x1.fe0d3b41815a2p-1, -0x1.64fd6b8c2810dp-4},    // 355
    {0x1.fec0b7170fff7p-1, -0x1.1db8f6d6a5101p-4},    // 356
    {0x1.ff4c5ed12e61dp-1, -0x1.acbc748efc95bp-5},    // 357
    {0x1.ffb0278bf0567p-1, -0x1.1de58c9f7dc12p-5},    // 358
    {0x1.ffec097f5af8ap-1, -0x1.1df0b2b89de2cp-6},    // 359
}};

// Used in AtanUnit as pi/6, the 30 degrees taken out of a large argument, and in AngleOf as pi/2
// and as the divisor that turns radians into degrees.
constexpr double kPi = std::numbers::pi;
// The reciprocal of tan 30 degrees. The tangent of a difference, (z - 1/sqrt 3) / (1 + z/sqrt 3),
// becomes the form used in AtanUnit when both its halves are multiplied by sqrt 3, which leaves a
// single division.
constexpr double kSqrt3 = 1.7320508075688772;
// This equals 2 - sqrt 3, and it is the cut that balances the reduction in AtanUnit. An argument
// of 1 is reduced to +0.268 and one just above the cut to about -0.268, while smaller arguments
// stay as they are. The series thus meets nothing larger in size than this constant; another cut
// would let larger values through and need more terms.
constexpr double kTan15 = 0.2679491924311227;

// atan(z) for 0 <= z <= 1 to a few units in the last place: above tan 15
// degrees by atan z = pi/6 + atan((z sqrt 3 - 1) / (sqrt 3 + z)), then the
// series, whose terms fall below 1e-18 by the 17th.
double AtanUnit(double z) {
  // Stays zero for a small argument, whose series result is then the whole answer.
  double base = 0;
  // Near 1 the plain series converges very slowly, since its terms shrink little more than their
  // odd divisors grow. Taking 30 degrees off first makes every further power of z at least about
  // 3.7 times smaller than the one before.
  if (z > kTan15) {
    // Must go with the change of z on the next line: the angle removed there is added back in the
    // return. For z = 0.5 the base is 0.5235988 and the reduced z is -0.0600231, whose arc tangent
    // is -0.0599512, so the result is 0.4636476.
    base = kPi / 6;
    // The new z is negative when the old one lies below tan 30 degrees, about 0.577, and positive
    // above it. The series is odd in z, so a negative value needs no case of its own. The
    // denominator is at least sqrt 3 for the arguments allowed here, so it cannot be zero.
    z = (z * kSqrt3 - 1) / (kSqrt3 + z);
  }
  // At most about 0.072 after the reduction, which is why seventeen terms are enough for a double.
  const double z2 = z * z;
  // Starts at zero so that the first pass of the loop leaves just the coefficient of the highest
  // term.
  double sum = 0;
  // Evaluates 1 - z2/3 + z2^2/5 - ... by Horner's rule, from the term with z2^16 down to the
  // constant 1. Each pass multiplies what is gathered so far by z2 and adds the next coefficient,
  // so no powers are computed and the tiny terms are added before the large ones. Even n give plus
  // and odd n minus; the order of the loop cannot be turned round without changing the formula.
  for (int n = 16; n >= 0; --n) sum = (n % 2 == 0 ? 1.0 : -1.0) / (2 * n + 1) + z2 * sum;
  // The loop left out one factor of z, which is supplied here. For z = 0.25 there is no reduction:
  // z2 is 0.0625, the sum comes to about 0.979915, and the result is 0.2449787. For z = 0 the sum
  // is 1 and the result exactly 0.
  return base + z * sum;
}

}  // namespace

// Takes any int, negative or beyond a full turn, by reducing it to a row of the table. The result
// is the rounded value for d * pi / 180, so some zeros are not exact: 90 degrees gives about
// 6.1e-17, and a caller should round a product rather than compare it with zero.
double DegreeCos(int degrees) {
  // The remainder in C++ keeps the sign of the dividend, so the first one gives -359..359; adding
  // 360 makes it 1..719, and the second brings it to 0..359. For -90 that is -90, 270, 270; for
  // 720 it is 0, 360, 0. Adding 360 only after the first remainder also keeps a very large
  // argument from overflowing.
  return kDegrees[static_cast<std::size_t>(((degrees % 360) + 360) % 360)].cos;
}
// Reduces its argument exactly as DegreeCos does, so both answer for the same row. The sine is
// positive for 1..179 degrees, counted with y up, so a caller that works in screen rows growing
// downward has to subtract it.
double DegreeSin(int degrees) {
  // For -30 the index is 330, whose sine is just beyond -0.5. For 30 it is just under 0.5, so
  // twice that value cut to an integer would be 0, where RoundHalfAway gives 1.
  return kDegrees[static_cast<std::size_t>(((degrees % 360) + 360) % 360)].sin;
}

// The angle in degrees, counted anticlockwise from the right, of the offset (dx, dy) from the
// centre of an ellipse with horizontal radius `a` and vertical radius `b`. A point at angle t has
// dx = a cos t and dy = -b sin t, so scaling dx by b and dy by a leaves a direction of exactly t
// without dividing by a radius. With a = 200, b = 100, dx = 100 and dy = -50, both products are
// 10000 and the answer is 45, although the line on screen rises by only about 27 degrees.
double AngleOf(int dx, int dy, int a, int b) {
  // The direction, y up, as the outline's parametric angle sees it.
  const double x = static_cast<double>(dx) * b, y = -static_cast<double>(dy) * a;
  // Directions on an axis or a diagonal are whole degrees exactly; with a
  // zero radius the zeros are signed, and atan2 takes their signs.
  if (y == 0) return x < 0 || (x == 0 && std::signbit(x)) ? 180.0 : 0.0;
  // Here y is known not to be zero, so its sign alone decides between up and down. The test also
  // holds for a negative zero, as when dx is negative and `b` is 0. A zero `a` never gets this
  // far, because it makes y zero.
  if (x == 0) return y > 0 ? 90.0 : 270.0;
  // Both are above zero from here on, so neither division below can be by zero. The signs are
  // dropped only for the first-quadrant angle; x and y keep them for choosing the quadrant at the
  // end.
  const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
  // Strictly between 0 and 90 in principle, since the axes have already returned.
  double t;  // the angle in the first quadrant, in degrees
  // A diagonal gets its exact value here because pi/6 plus a series carries rounding, which could
  // leave the result a hair off 45 and so on the wrong side of a comparison with a whole degree.
  // The products are exact up to 2^53, far beyond screen coordinates, so equal sides do compare
  // equal.
  if (ax == ay) {
    t = 45.0;
  } else {
    // The smaller side is divided by the larger, which keeps the argument of AtanUnit inside its
    // range of 0 to 1. Above the diagonal the ratio measures the angle from the vertical axis, so
    // it is taken from a right angle. With ax = 2 and ay = 1 the angle is 26.565 degrees; with the
    // sides exchanged it is 90 - 26.565 = 63.435.
    t = (ay < ax ? AtanUnit(ay / ax) : kPi / 2 - AtanUnit(ax / ay)) * 180.0 / kPi;
  }
  // Mirrors the first-quadrant angle into the right half of the plane. For t = 26.565 a direction
  // up and right stays 26.565, and one down and right becomes 333.435. No negative angle is
  // returned, so a caller comparing with arc limits has to allow for arcs that pass through 0.
  if (x > 0) return y > 0 ? t : 360.0 - t;
  // The left half, where x is below zero: t is measured back from 180 when y points up and on from
  // 180 when it points down. For t = 26.565 the results are 153.435 and 206.565.
  return y > 0 ? 180.0 - t : 180.0 + t;
}

// Works from the whole part and the remainder instead of adding 0.5 and cutting. That sum is
// itself rounded: 0.49999999999999994 + 0.5 gives 1.0, so a value below one half would come out as
// 1. Here it gives 0. The argument must be a number whose whole part fits a long, since the
// conversion is undefined otherwise.
long RoundHalfAway(double v) {
  // Both 2.5 and 2.7 give 2, and -2.5 gives -2, so the remainder has the sign of `v` or is zero.
  long whole = static_cast<long>(v);                   // toward zero
  // Lies strictly between -1 and 1, so one step up or down is enough to reach the nearest whole
  // number.
  const double rest = v - static_cast<double>(whole);  // exact
  // A half counts as enough, which sends 2.5 to 3. The remainder is not updated after the step, so
  // at most one of the two tests can succeed.
  if (rest >= 0.5) ++whole;
  // The mirror image for negative values: -2.5 leaves -0.5 and becomes -3, where rounding by
  // floor(v + 0.5) would give -2. Points mirrored about a centre therefore round to mirrored
  // offsets.
  if (rest <= -0.5) --whole;
  return whole;
}

}  // namespace pc::graphics_detail
