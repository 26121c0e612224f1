// A collaborator's phone, scripted over plain HTTP against the real LAN
// server: join with an invitation code, first-access login with digests made
// as the collaborator's page makes them, snapshot reads and mutations.
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';

export const empreinte = (secret: string, selHex: string) =>
  pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(selHex, 'hex'), 600_000, 32, 'sha256').toString('hex');

export interface Reponse {
  statut: number;
  corps: Record<string, unknown>;
}

export class CollaborateurHttp {
  jeton = '';

  constructor(public adresse: string) {}

  async appeler(methode: 'GET' | 'POST', chemin: string, corps?: unknown): Promise<Reponse> {
    const r = await fetch(this.adresse.replace(/\/+$/, '') + chemin, {
      method: methode,
      headers: { 'Content-Type': 'application/json', ...(this.jeton ? { Authorization: 'Bearer ' + this.jeton } : {}) },
      body: corps === undefined ? undefined : JSON.stringify(corps),
    });
    return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
  }

  /** Join with the code, then the first login that sets a new salt, PIN and password. */
  async rejoindreEtConnecter(code: string, identifiant: string, pin: string, motDePasse: string, appareil: string): Promise<Reponse> {
    const rejoint = await this.appeler('POST', '/api/wifi/rejoindre', { code, device_label: appareil });
    if (rejoint.statut !== 200) return rejoint;
    const sel = String(rejoint.corps.sel_hex);
    const nouveauSel = randomBytes(16).toString('hex');
    const login = await this.appeler('POST', '/api/wifi/login', {
      identifiant,
      pin_hash_hex: empreinte(pin, sel),
      mot_de_passe_hash_hex: empreinte(motDePasse, sel),
      code_invite: code,
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: empreinte(pin, nouveauSel),
      nouveau_mdp_hash_hex: empreinte(motDePasse, nouveauSel),
      device_label: appareil,
    });
    if (login.statut === 200) this.jeton = String(login.corps.token);
    return login;
  }

  /** A later login of an account whose first access is done: the salt, then the digests. */
  async connecter(identifiant: string, pin: string, motDePasse: string, appareil: string): Promise<Reponse> {
    const sel = await this.appeler('GET', '/api/wifi/salt?identifiant=' + encodeURIComponent(identifiant));
    if (sel.statut !== 200) return sel;
    const selHex = String(sel.corps.sel_hex);
    const login = await this.appeler('POST', '/api/wifi/login', {
      identifiant,
      pin_hash_hex: empreinte(pin, selHex),
      mot_de_passe_hash_hex: sel.corps.a_mot_de_passe ? empreinte(motDePasse, selHex) : '',
      device_label: appareil,
    });
    if (login.statut === 200) this.jeton = String(login.corps.token);
    return login;
  }

  snapshot(): Promise<Reponse> {
    return this.appeler('GET', '/api/wifi/snapshot');
  }

  upsert(table: string, record: Record<string, unknown>, baseVersion?: number, opUuid = randomUUID()): Promise<Reponse> {
    return this.appeler('POST', '/api/wifi/mutate', { op_uuid: opUuid, type: 'upsert', table, record, base_version: baseVersion, cree_le: new Date().toISOString() });
  }

  supprimer(table: string, id: string, opUuid = randomUUID()): Promise<Reponse> {
    return this.appeler('POST', '/api/wifi/mutate', { op_uuid: opUuid, type: 'delete', table, id, cree_le: new Date().toISOString() });
  }
}
