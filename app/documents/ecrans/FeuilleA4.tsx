// One A4 page of the document as HTML, after the PDF layout. Every text goes
// through React, so record values and profile texts are never markup.
import type { CSSProperties } from 'react';
import { COULEURS_IMPRESSION, LIBELLES_COURTS_ORIENTATION, paddingCss, sourceImageSure } from '..';
import type { AlignementH, ModeleDocument, Orientation, StyleCellule, TypeDocument } from '..';
import {
  FEUILLE_PX,
  alignementTotal,
  sousTitreFeuille,
  textePiedFeuille,
  type PageVisionneuse,
} from '../visionneuse/pages';

const c = COULEURS_IMPRESSION;

function styleCellule(style: StyleCellule | undefined, h: AlignementH, modele: ModeleDocument): CSSProperties {
  return {
    textAlign: h,
    verticalAlign: style?.v ?? 'middle',
    padding: paddingCss(style, modele.densiteTableau ?? 'normal'),
  };
}

function Entete({ modele, orientation }: { modele: ModeleDocument; orientation: Orientation }) {
  const s = modele.structure;
  const logo = s.afficherLogo ? sourceImageSure(s.logoDataUrl) : undefined;
  const droite = [
    s.mentionsDroite,
    modele.reference ? `Réf. : ${modele.reference}` : '',
    `Date : ${modele.dateDocument}`,
    `Format : ${LIBELLES_COURTS_ORIENTATION[orientation]}`,
  ]
    .filter((l) => l && l.trim() !== '')
    .join('\n');
  return (
    <header
      data-testid="doc-a4-header-3col"
      style={{
        display: 'grid',
        gridTemplateColumns: '1fr auto 1fr',
        gap: 14,
        alignItems: 'start',
        borderBottom: `2px solid ${c.bleu}`,
        paddingBottom: 12,
        marginBottom: 14,
      }}
    >
      <div>
        <div style={{ fontWeight: 800, color: c.bleu, fontSize: 15.5 }}>{s.nomOrganisme}</div>
        {(s.niveaux ?? [])
          .filter((n) => n && n.trim() !== '')
          .map((n, i) => (
            <div key={i} style={{ fontSize: 11.5, color: '#475569' }}>
              {n}
            </div>
          ))}
      </div>
      <div style={{ textAlign: 'center' }}>
        {logo && <img src={logo} alt="" style={{ maxHeight: 50, maxWidth: 110 }} />}
      </div>
      <div style={{ textAlign: 'right', fontSize: 11.5, color: c.mentions, lineHeight: 1.38, whiteSpace: 'pre-line' }}>
        {droite}
      </div>
    </header>
  );
}

function Tableau({
  modele,
  page,
  typeDocument,
  orientation,
}: {
  modele: ModeleDocument;
  page: PageVisionneuse;
  typeDocument: TypeDocument;
  orientation: Orientation;
}) {
  const n = modele.entetes.length;
  const colonne = (i: number): AlignementH => modele.alignements[i] ?? 'left';
  const largeurs = modele.largeursColonnes?.length === n ? modele.largeursColonnes : undefined;
  // The record document reads as label / value pairs: the label columns stand out.
  const rubrique = (i: number) => typeDocument === 'fiche' && (i === 0 || i === 2);
  const totaux = page.derniere ? modele.ligneTotaux : undefined;
  const bord = `0.75pt solid ${c.traitCorps}`;
  return (
    <table
      style={{
        width: '100%',
        borderCollapse: 'collapse',
        border: `1pt solid ${c.cadre}`,
        fontSize: orientation === 'landscape' ? 12 : 12.5,
      }}
    >
      {largeurs && (
        <colgroup>
          {largeurs.map((p, i) => (
            <col key={i} style={{ width: `${Number(p) || 0}%` }} />
          ))}
        </colgroup>
      )}
      <thead>
        <tr>
          {modele.entetes.map((t, i) => {
            const style = modele.alignementsEntetes[i];
            return (
              <th
                key={i}
                style={{
                  ...styleCellule(style, style?.h ?? colonne(i), modele),
                  color: '#fff',
                  background: c.bleu,
                  border: `0.75pt solid ${c.traitEntete}`,
                  fontWeight: 700,
                }}
              >
                {t}
              </th>
            );
          })}
        </tr>
      </thead>
      <tbody>
        {page.lignes.map((ligne, r) => {
          const index = page.debut + r;
          const zebre = index % 2 === 1;
          return (
            <tr key={index}>
              {Array.from({ length: n }, (_, i) => {
                const style = modele.alignementsCellules[index]?.[i];
                return (
                  <td
                    key={i}
                    style={{
                      ...styleCellule(style, style?.h ?? colonne(i), modele),
                      border: bord,
                      background: zebre || rubrique(i) ? c.zebre : undefined,
                      fontWeight: rubrique(i) ? 700 : undefined,
                    }}
                  >
                    {ligne[i]}
                  </td>
                );
              })}
            </tr>
          );
        })}
        {totaux && (
          <tr data-ligne-totaux="">
            {Array.from({ length: n }, (_, i) => (
              <td
                key={i}
                style={{
                  ...styleCellule(undefined, alignementTotal(modele, i), modele),
                  border: bord,
                  background: c.totaux,
                  fontWeight: 700,
                }}
              >
                {totaux[i]}
              </td>
            ))}
          </tr>
        )}
      </tbody>
    </table>
  );
}

function Signature({ modele }: { modele: ModeleDocument }) {
  const s = modele.structure;
  const signature = s.apposerSignature ? sourceImageSure(s.signatureDataUrl) : undefined;
  const cachet = s.apposerCachet ? sourceImageSure(s.cachetDataUrl) : undefined;
  const signataire = [s.signataireTitre, s.signataireNom].map((t) => t?.trim() ?? '').filter(Boolean).join(' ');
  return (
    <section
      data-bloc-signature=""
      style={{ width: 270, margin: '22px 0 0 auto', textAlign: 'center', fontSize: 12 }}
    >
      <div style={{ color: '#475569' }}>{`Fait à ${s.villeSignature?.trim() || '________'}, le ${modele.dateDocument}`}</div>
      <div style={{ fontWeight: 700 }}>{s.signataireFonction?.trim() || 'Le Responsable'}</div>
      {signature || cachet ? (
        <>
          <div style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: 12, marginTop: 6 }}>
            {signature && <img src={signature} alt="" style={{ maxHeight: 60, maxWidth: 120 }} />}
            {cachet && <img src={cachet} alt="" style={{ maxHeight: 68, maxWidth: 68 }} />}
          </div>
          <div style={{ fontSize: 10, fontStyle: 'italic', color: c.note }}>Signature importée</div>
        </>
      ) : (
        <div style={{ fontSize: 11, color: c.note, margin: '26px 0 34px' }}>Signature et cachet</div>
      )}
      {signataire && <div style={{ fontWeight: 800, color: c.bleu }}>{signataire}</div>}
    </section>
  );
}

/** The sheet at its drawn size; the caller scales it. */
export function FeuilleA4({
  modele,
  page,
  total,
  typeDocument,
}: {
  modele: ModeleDocument;
  page: PageVisionneuse;
  total: number;
  typeDocument: TypeDocument;
}) {
  const orientation: Orientation = modele.orientation ?? 'portrait';
  const taille = FEUILLE_PX[orientation];
  return (
    <div
      data-testid="apercu-feuille-a4"
      style={{
        width: taille.largeur,
        height: taille.hauteur,
        boxSizing: 'border-box',
        padding: '0 40px 24px',
        display: 'flex',
        flexDirection: 'column',
        background: '#fff',
        color: c.texte,
        fontFamily: 'Inter, Arial, sans-serif',
        overflow: 'hidden',
      }}
    >
      <div
        style={{
          height: 7,
          margin: '0 -40px 14px',
          background: `linear-gradient(to right, ${c.bleu} 0, ${c.bleu} 74%, ${c.or} 74%, ${c.or} 100%)`,
        }}
      />
      <Entete modele={modele} orientation={orientation} />
      <h1
        style={{
          textAlign: 'center',
          textTransform: 'uppercase',
          color: c.bleu,
          fontSize: orientation === 'landscape' ? 15.5 : 15,
          margin: '0 0 4px',
        }}
      >
        {modele.titre}
      </h1>
      <div style={{ textAlign: 'center', fontSize: 11, color: '#526072', marginBottom: 12 }}>
        {sousTitreFeuille(orientation, modele.entetes.length)}
      </div>
      {modele.entetes.length > 0 && (
        <Tableau modele={modele} page={page} typeDocument={typeDocument} orientation={orientation} />
      )}
      {page.derniere && modele.signable && <Signature modele={modele} />}
      <footer
        style={{
          marginTop: 'auto',
          paddingTop: 6,
          borderTop: `1px solid ${c.filetPied}`,
          fontSize: 10.5,
          color: c.discret,
          display: 'flex',
          justifyContent: 'space-between',
          gap: 12,
        }}
      >
        <span>{modele.structure.nomOrganisme}</span>
        <span>{textePiedFeuille(orientation, page.numero, total)}</span>
      </footer>
    </div>
  );
}
