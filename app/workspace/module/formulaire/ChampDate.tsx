// Dual date field: typed JJ/MM/AAAA text with live checks, and a calendar.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { analyserDate, dateDuJour, isoVersDate, masquerDate, segmentDate, validerDateEnCours } from '../../../records';
import { Icone, useFermerSurRetour } from '../../../ui';
import { Calendrier } from './Calendrier';

export interface ProprietesChampDate {
  id: string;
  libelle: string;
  valeur: string;
  obligatoire?: boolean;
  erreurExterne?: string;
  ratioPct?: number;
  profilLargeur?: string;
  ligneIndex?: number;
  mobCol?: 'half' | 'full';
  court?: boolean;
  /** Defaults to "champ-" + id, as in the record form. */
  testId?: string;
  onChange: (texte: string) => void;
}

const DELAI_DOUBLE_TOUCHE_MS = 320;

export function ChampDate(p: ProprietesChampDate) {
  const [erreur, setErreur] = useState<string | undefined>(undefined);
  const [ouvert, setOuvert] = useState(false);
  const bloc = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const derniereTouche = useRef(0);

  useEffect(() => {
    if (!ouvert) return;
    const dehors = (e: MouseEvent | TouchEvent) => {
      if (bloc.current && !bloc.current.contains(e.target as Node)) setOuvert(false);
    };
    document.addEventListener('mousedown', dehors);
    document.addEventListener('touchstart', dehors);
    return () => {
      document.removeEventListener('mousedown', dehors);
      document.removeEventListener('touchstart', dehors);
    };
  }, [ouvert]);
  useFermerSurRetour(ouvert, () => setOuvert(false));

  const changer = (brut: string) => {
    const masque = masquerDate(brut);
    p.onChange(masque);
    setErreur(validerDateEnCours(masque, p.obligatoire).erreur);
  };

  const quitter = () => {
    const t = p.valeur.trim();
    if (t === '') setErreur(p.obligatoire ? validerDateEnCours('', true).erreur : undefined);
    else setErreur(analyserDate(t).erreur);
  };

  const selectionnerSegment = () => {
    const el = saisie.current;
    if (!el) return;
    const [debut, fin] = segmentDate(el.selectionStart ?? 0);
    el.setSelectionRange(debut, fin);
  };

  const choisir = (texte: string) => {
    p.onChange(texte);
    const r = analyserDate(texte);
    setErreur(r.erreur);
    if (systeme.current) systeme.current.value = r.iso ?? '';
    setOuvert(false);
  };

  const basculer = () => {
    if (!ouvert && systeme.current) systeme.current.value = analyserDate(p.valeur).iso ?? '';
    setOuvert(!ouvert);
  };

  const ouvrirSysteme = () => {
    const el = systeme.current;
    if (!el) return;
    try {
      if (typeof el.showPicker === 'function') el.showPicker();
      else el.click();
    } catch {
      el.focus();
    }
  };

  const affichee = erreur ?? p.erreurExterne;
  const style = { '--talven-ratio': p.ratioPct ?? 25 } as CSSProperties;
  return (
    <div
      ref={bloc}
      className={'talven-champ talven-champ-date' + (p.court !== false ? ' court' : '')}
      data-ratio-pct={p.ratioPct ?? 25}
      data-profil-largeur={p.profilLargeur}
      data-ligne-form={p.ligneIndex}
      data-mob-col={p.mobCol}
      style={style}
      onKeyDown={(e) => {
        if (e.key === 'Escape' && ouvert) {
          e.preventDefault();
          e.stopPropagation();
          setOuvert(false);
        }
      }}
    >
      <label htmlFor={'f-' + p.id} className="talven-champ-libelle">
        {p.libelle}
        {p.obligatoire ? ' *' : ''}
      </label>
      <div className="talven-date-boite">
        <input
          ref={saisie}
          id={'f-' + p.id}
          data-testid={p.testId ?? 'champ-' + p.id}
          className="talven-saisie"
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          aria-invalid={affichee ? true : undefined}
          value={p.valeur}
          onChange={(e) => changer(e.target.value)}
          onBlur={quitter}
          onDoubleClick={selectionnerSegment}
          onTouchEnd={() => {
            const t = Date.now();
            if (t - derniereTouche.current < DELAI_DOUBLE_TOUCHE_MS) setTimeout(selectionnerSegment, 0);
            derniereTouche.current = t;
          }}
        />
        <button
          type="button"
          className="talven-date-bouton"
          data-testid={'calendrier-' + p.id}
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={'Ouvrir le calendrier pour ' + p.libelle}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <Icone nom="calendrier" />
        </button>
        <input
          ref={systeme}
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          className="talven-date-systeme"
          data-testid={'datepicker-' + p.id}
          min="1920-01-01"
          max="2050-12-31"
          onChange={(e) => {
            if (!e.target.value) return;
            choisir(isoVersDate(e.target.value));
          }}
        />
      </div>
      {ouvert && (
        <Calendrier
          id={p.id}
          libelle={p.libelle}
          valeur={p.valeur}
          onChoisir={choisir}
          onAujourdhui={() => {
            p.onChange(dateDuJour());
            setErreur(undefined);
            setOuvert(false);
          }}
          onSysteme={ouvrirSysteme}
          onFermer={() => setOuvert(false)}
        />
      )}
      {affichee && (
        <p className="talven-champ-erreur" role="alert" data-testid={'erreur-date-' + p.id}>
          {affichee}
        </p>
      )}
    </div>
  );
}
