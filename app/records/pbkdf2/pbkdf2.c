/* PBKDF2-HMAC-SHA-256 for pages without WebCrypto (plain-http phones). The
 * whole iteration loop stays inside WebAssembly: one call per derivation.
 * The HMAC keys' padded states are hashed once, so each iteration costs two
 * compressions. No libc: the page hands in its buffers through `tampon`. */
typedef unsigned int u32;
typedef unsigned char u8;

static const u32 K[64] = {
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

#define ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))

/* One compression of a 16-word block (already big-endian words) into h. */
static void compresser(u32 h[8], const u32 w16[16]) {
  u32 w[64];
  for (int i = 0; i < 16; i++) w[i] = w16[i];
  for (int i = 16; i < 64; i++) {
    u32 s0 = ROTR(w[i - 15], 7) ^ ROTR(w[i - 15], 18) ^ (w[i - 15] >> 3);
    u32 s1 = ROTR(w[i - 2], 17) ^ ROTR(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  for (int i = 0; i < 64; i++) {
    u32 t1 = hh + (ROTR(e, 6) ^ ROTR(e, 11) ^ ROTR(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    u32 t2 = (ROTR(a, 2) ^ ROTR(a, 13) ^ ROTR(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
  }
  h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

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

/* Room for the secret, the salt and the output, handed over by the page. */
u8 tampon[1 << 16];

u8 *adresse_tampon(void) { return tampon; }

/* The derivation's state between calls: the page drives the iterations in
 * slices, because an engine only moves a function to optimised code between
 * calls, never in the middle of one. */
static u32 interieur[8], exterieur[8], u[8], t[8];
static u32 bloc_int[16], bloc_ext[16];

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
  /* Both later messages are one 32-byte digest: one padded block each. */
  bloc_int[8] = bloc_ext[8] = 0x80000000;
  for (int k = 9; k < 15; k++) bloc_int[k] = bloc_ext[k] = 0;
  bloc_int[15] = bloc_ext[15] = (64 + 32) * 8;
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
  for (int k = 0; k < 8; k++) { bloc_ext[k] = h[k]; u[k] = exterieur[k]; }
  compresser(u, bloc_ext);
  for (int k = 0; k < 8; k++) t[k] = u[k];
}

/* n further iterations: U = HMAC(U), T ^= U. */
void iterer(u32 n) {
  u32 h[8];
  for (u32 it = 0; it < n; it++) {
    for (int k = 0; k < 8; k++) { bloc_int[k] = u[k]; h[k] = interieur[k]; }
    compresser(h, bloc_int);
    for (int k = 0; k < 8; k++) { bloc_ext[k] = h[k]; u[k] = exterieur[k]; }
    compresser(u, bloc_ext);
    for (int k = 0; k < 8; k++) t[k] ^= u[k];
  }
}

/* The block's 32 bytes at tampon + destination; then the state is wiped. */
void finir_bloc(u32 destination) {
  for (int k = 0; k < 32; k++) tampon[destination + k] = (u8)(t[k / 4] >> (24 - 8 * (k % 4)));
  for (int k = 0; k < 8; k++) u[k] = t[k] = 0;
}

/* Forgets the key states once a derivation is over. */
void oublier(void) {
  for (int k = 0; k < 8; k++) interieur[k] = exterieur[k] = 0;
  for (int k = 0; k < 16; k++) bloc_int[k] = bloc_ext[k] = 0;
}
