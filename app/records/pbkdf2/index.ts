// PBKDF2-HMAC-SHA-256 without WebCrypto: the engine, and its workers.
export { moteurPbkdf2, pbkdf2Sha256, pbkdf2Sha256Script, type MoteurPbkdf2 } from './moteur';
export { pbkdf2Sha256EnArrierePlan, prechaufferPbkdf2, TRAVAILLEURS_LIBRES_MAX } from './travailleurs';
