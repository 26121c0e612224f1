/* PBKDF2-HMAC-SHA-256 for pages without WebCrypto (plain-http phones). The
 * iteration loop stays inside WebAssembly; the page only calls it in slices.
 * The HMAC keys' padded states are hashed once, so each iteration costs two
 * compressions. No libc: the page hands in its buffers through `tampon`.
 * Built twice: with vector instructions (-msimd128) and without, for engines
 * that lack them; both give the same bytes. */
typedef unsigned int u32;
typedef unsigned char u8;

static const u32 K[64] __attribute__((aligned(16))) = {
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
static const u32 H0[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#define ROTR(x, n) __builtin_rotateright32((x), (n))
#define S0(x) (ROTR(x, 2) ^ ROTR(x, 13) ^ ROTR(x, 22))
#define S1(x) (ROTR(x, 6) ^ ROTR(x, 11) ^ ROTR(x, 25))
#define CH(e, f, g) ((g) ^ ((e) & ((f) ^ (g))))

/* One round; `kw` is K[i] + W[i]. Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)), and
 * this round's a ^ b is the next round's b ^ c, so it is computed once. The
 * eight working variables are renamed by the caller instead of shifted. */
#define R(a, b, c, d, e, f, g, h, kw) \
  do { \
    u32 t1 = h + S1(e) + CH(e, f, g) + (kw); \
    u32 ab = a ^ b; \
    h = t1 + S0(a) + (b ^ (ab & bc)); \
    bc = ab; \
    d += t1; \
  } while (0)

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
/* The message schedule runs on vectors, four words at a time, beside the
 * scalar rounds; the words of one group that depend on each other (W[i+2]
 * and W[i+3] need W[i] and W[i+1]) are finished in a second half. */
#define VROTR(x, n) wasm_v128_or(wasm_u32x4_shr((x), (n)), wasm_i32x4_shl((x), 32 - (n)))
#define VS0(x) wasm_v128_xor(wasm_v128_xor(VROTR(x, 7), VROTR(x, 18)), wasm_u32x4_shr((x), 3))
#define VS1(x) wasm_v128_xor(wasm_v128_xor(VROTR(x, 17), VROTR(x, 19)), wasm_u32x4_shr((x), 10))

static inline __attribute__((always_inline)) v128_t planifier(v128_t x0, v128_t x1, v128_t x2, v128_t x3) {
  v128_t w15 = wasm_i32x4_shuffle(x0, x1, 1, 2, 3, 4);
  v128_t w7 = wasm_i32x4_shuffle(x2, x3, 1, 2, 3, 4);
  v128_t t = wasm_i32x4_add(wasm_i32x4_add(x0, w7), VS0(w15));
  v128_t w2 = wasm_i32x4_shuffle(x3, x3, 2, 3, 2, 3);
  v128_t bas = wasm_i32x4_add(t, VS1(w2));
  v128_t w2b = wasm_i32x4_shuffle(bas, bas, 0, 1, 0, 1);
  return wasm_i32x4_shuffle(bas, wasm_i32x4_add(t, VS1(w2b)), 0, 1, 6, 7);
}

#define R4(i, x, a, b, c, d, e, f, g, h) \
  do { \
    v128_t kw = wasm_i32x4_add(x, wasm_v128_load(&K[i])); \
    R(a, b, c, d, e, f, g, h, wasm_i32x4_extract_lane(kw, 0)); \
    R(h, a, b, c, d, e, f, g, wasm_i32x4_extract_lane(kw, 1)); \
    R(g, h, a, b, c, d, e, f, wasm_i32x4_extract_lane(kw, 2)); \
    R(f, g, h, a, b, c, d, e, wasm_i32x4_extract_lane(kw, 3)); \
  } while (0)

/* out = compression of the block m from state h (out may be h). Always
 * inlined, and its first 16 rounds unrolled: where the block's last words are
 * constant padding, they fold away at compile time. The other 48 run as a
 * loop, which V8 ran about 4 % faster than the fully unrolled rounds. */
static inline __attribute__((always_inline)) void compresser_dans(u32 out[8], const u32 h[8], const u32 m[16]) {
  v128_t x0 = wasm_i32x4_make(m[0], m[1], m[2], m[3]), x1 = wasm_i32x4_make(m[4], m[5], m[6], m[7]);
  v128_t x2 = wasm_i32x4_make(m[8], m[9], m[10], m[11]), x3 = wasm_i32x4_make(m[12], m[13], m[14], m[15]);
  u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  u32 bc = b ^ c;
  R4(0, x0, a, b, c, d, e, f, g, hh);
  R4(4, x1, e, f, g, hh, a, b, c, d);
  R4(8, x2, a, b, c, d, e, f, g, hh);
  R4(12, x3, e, f, g, hh, a, b, c, d);
#pragma clang loop unroll(disable)
  for (int i = 16; i < 64; i += 16) {
    x0 = planifier(x0, x1, x2, x3);
    x1 = planifier(x1, x2, x3, x0);
    x2 = planifier(x2, x3, x0, x1);
    x3 = planifier(x3, x0, x1, x2);
    R4(i, x0, a, b, c, d, e, f, g, hh);
    R4(i + 4, x1, e, f, g, hh, a, b, c, d);
    R4(i + 8, x2, a, b, c, d, e, f, g, hh);
    R4(i + 12, x3, e, f, g, hh, a, b, c, d);
  }
  out[0] = h[0] + a; out[1] = h[1] + b; out[2] = h[2] + c; out[3] = h[3] + d;
  out[4] = h[4] + e; out[5] = h[5] + f; out[6] = h[6] + g; out[7] = h[7] + hh;
}
#else
/* Engines without vector instructions: each word of the schedule is made in
 * the round that uses it, in a table of 64 words. */
#define s0(x) (ROTR(x, 7) ^ ROTR(x, 18) ^ ((x) >> 3))
#define s1(x) (ROTR(x, 17) ^ ROTR(x, 19) ^ ((x) >> 10))
#define W(i) w[i]
#define M(i) (w[i] = s1(w[(i) - 2]) + w[(i) - 7] + s0(w[(i) - 15]) + w[(i) - 16])
#define R8(i, X) \
  R(a, b, c, d, e, f, g, hh, K[i + 0] + X(i + 0)); R(hh, a, b, c, d, e, f, g, K[i + 1] + X(i + 1)); \
  R(g, hh, a, b, c, d, e, f, K[i + 2] + X(i + 2)); R(f, g, hh, a, b, c, d, e, K[i + 3] + X(i + 3)); \
  R(e, f, g, hh, a, b, c, d, K[i + 4] + X(i + 4)); R(d, e, f, g, hh, a, b, c, K[i + 5] + X(i + 5)); \
  R(c, d, e, f, g, hh, a, b, K[i + 6] + X(i + 6)); R(b, c, d, e, f, g, hh, a, K[i + 7] + X(i + 7))

/* The last 48 rounds run as a loop of 16: JavaScriptCore's optimising tier
 * keeps that body's variables in registers, where the fully unrolled 64
 * rounds ran about 15 % slower there (and a ring of 16 words, or a loop of 8
 * or 24 rounds, slower still). */
static inline __attribute__((always_inline)) void compresser_dans(u32 out[8], const u32 h[8], const u32 m[16]) {
  u32 w[64];
  for (int i = 0; i < 16; i++) w[i] = m[i];
  u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  u32 bc = b ^ c;
  R8(0, W); R8(8, W);
#pragma clang loop unroll(disable)
  for (int i = 16; i < 64; i += 16) { R8(i, M); R8(i + 8, M); }
  out[0] = h[0] + a; out[1] = h[1] + b; out[2] = h[2] + c; out[3] = h[3] + d;
  out[4] = h[4] + e; out[5] = h[5] + f; out[6] = h[6] + g; out[7] = h[7] + hh;
}
#endif

/* One compression of a 16-word block (already big-endian words) into h. */
static __attribute__((noinline)) void compresser(u32 h[8], const u32 m[16]) { compresser_dans(h, h, m); }

/* SHA-256 over a byte message continuing from state h after `deja` bytes. */
static void hacher(u32 h[8], const u8 *m, u32 n, u32 deja) {
  u32 w[16];
  u32 i = 0;
  for (; i + 64 <= n; i += 64) {
    for (int k = 0; k < 16; k++) w[k] = (u32)m[i + 4 * k] << 24 | (u32)m[i + 4 * k + 1] << 16 | (u32)m[i + 4 * k + 2] << 8 | m[i + 4 * k + 3];
    compresser(h, w);
  }
  u8 fin[128];
  u32 reste = n - i;
  for (u32 k = 0; k < reste; k++) fin[k] = m[i + k];
  fin[reste] = 0x80;
  u32 taille = reste + 9 <= 64 ? 64 : 128;
  for (u32 k = reste + 1; k < taille; k++) fin[k] = 0;
  unsigned long long bits = (unsigned long long)(n + deja) * 8;
  for (int k = 0; k < 8; k++) fin[taille - 1 - k] = (u8)(bits >> (8 * k));
  for (u32 b = 0; b < taille; b += 64) {
    for (int k = 0; k < 16; k++) w[k] = (u32)fin[b + 4 * k] << 24 | (u32)fin[b + 4 * k + 1] << 16 | (u32)fin[b + 4 * k + 2] << 8 | fin[b + 4 * k + 3];
    compresser(h, w);
  }
}

/* Digests of n messages laid end to end from `debut`, their byte lengths in
 * `longueurs`; each digest's 32 bytes go to `sortie`, one after the other.
 * The journal check hashes a lot in one call, where WebCrypto took a promise,
 * a text encoding and a hex conversion per entry. */
void empreintes_lot(const u8 *debut, const u32 *longueurs, u32 n, u8 *sortie) {
  for (u32 i = 0; i < n; i++) {
    u32 h[8];
    for (int k = 0; k < 8; k++) h[k] = H0[k];
    hacher(h, debut, longueurs[i], 0);
    for (int k = 0; k < 8; k++) { sortie[4 * k] = h[k] >> 24; sortie[4 * k + 1] = h[k] >> 16; sortie[4 * k + 2] = h[k] >> 8; sortie[4 * k + 3] = h[k]; }
    debut += longueurs[i];
    sortie += 32;
  }
}

/* Room for the secret, the salt and the output, handed over by the page. */
u8 tampon[1 << 16];

u8 *adresse_tampon(void) { return tampon; }

/* The derivation's state between calls: the page drives the iterations in
 * slices, because an engine only moves a function to optimised code between
 * calls, never in the middle of one. */
static u32 interieur[8], exterieur[8], u[8], t[8];

/* HMAC of a 32-byte message x from a key state: the inner or outer hash of
 * one iteration. The message is a single block of fixed layout (the digest,
 * then constant padding for 64 + 32 bytes), so nothing is padded or copied,
 * and the compression is compiled here with that padding folded in. One such
 * copy, out of line, serves both hashes: two inlined copies ran slower in
 * both engines. */
static __attribute__((noinline)) void hacher_empreinte(u32 out[8], const u32 etat[8], const u32 x[8]) {
  const u32 m[16] = {x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], 0x80000000, 0, 0, 0, 0, 0, 0, (64 + 32) * 8};
  compresser_dans(out, etat, m);
}

/* HMAC key states from the secret at the start of tampon. */
void preparer(u32 n_secret) {
  u8 cle[64];
  for (int k = 0; k < 64; k++) cle[k] = 0;
  if (n_secret > 64) {
    u32 h[8];
    for (int k = 0; k < 8; k++) h[k] = H0[k];
    hacher(h, tampon, n_secret, 0);
    for (int k = 0; k < 8; k++) { cle[4 * k] = h[k] >> 24; cle[4 * k + 1] = h[k] >> 16; cle[4 * k + 2] = h[k] >> 8; cle[4 * k + 3] = h[k]; }
  } else {
    for (u32 k = 0; k < n_secret; k++) cle[k] = tampon[k];
  }
  u32 w[16];
  for (int k = 0; k < 8; k++) interieur[k] = exterieur[k] = H0[k];
  for (int k = 0; k < 16; k++) w[k] = ((u32)cle[4 * k] << 24 | (u32)cle[4 * k + 1] << 16 | (u32)cle[4 * k + 2] << 8 | cle[4 * k + 3]) ^ 0x36363636;
  compresser(interieur, w);
  for (int k = 0; k < 16; k++) w[k] ^= 0x36363636 ^ 0x5c5c5c5c;
  compresser(exterieur, w);
  for (int k = 0; k < 64; k++) cle[k] = 0;
  for (int k = 0; k < 16; k++) w[k] = 0;
}

/* U1 = HMAC(salt || INT(bloc)), the salt being the n_sel bytes at tampon + debut_sel. */
void commencer_bloc(u32 debut_sel, u32 n_sel, u32 bloc) {
  u8 message[4096 + 4];
  if (n_sel > 4096) n_sel = 4096;
  for (u32 k = 0; k < n_sel; k++) message[k] = tampon[debut_sel + k];
  message[n_sel] = bloc >> 24; message[n_sel + 1] = bloc >> 16; message[n_sel + 2] = bloc >> 8; message[n_sel + 3] = bloc;
  u32 h[8];
  for (int k = 0; k < 8; k++) h[k] = interieur[k];
  hacher(h, message, n_sel + 4, 64);
  hacher_empreinte(u, exterieur, h);
  for (int k = 0; k < 8; k++) t[k] = u[k];
}

/* n further iterations: U = HMAC(U), T ^= U. */
void iterer(u32 n) {
  u32 ui[8], ti[8], ei[8], ee[8], h[8];
  for (int k = 0; k < 8; k++) { ui[k] = u[k]; ti[k] = t[k]; ei[k] = interieur[k]; ee[k] = exterieur[k]; }
  for (u32 it = 0; it < n; it++) {
    hacher_empreinte(h, ei, ui);
    hacher_empreinte(ui, ee, h);
    for (int k = 0; k < 8; k++) ti[k] ^= ui[k];
  }
  for (int k = 0; k < 8; k++) { u[k] = ui[k]; t[k] = ti[k]; }
}

/* The block's 32 bytes at tampon + destination; then the state is wiped. */
void finir_bloc(u32 destination) {
  for (int k = 0; k < 32; k++) tampon[destination + k] = (u8)(t[k / 4] >> (24 - 8 * (k % 4)));
  for (int k = 0; k < 8; k++) u[k] = t[k] = 0;
}

/* Forgets the key states once a derivation is over. */
void oublier(void) {
  for (int k = 0; k < 8; k++) interieur[k] = exterieur[k] = 0;
}
