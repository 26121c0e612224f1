// Functions the bench page hands to the driver script.
interface Window {
  latencesEnregistrement(tailles: number[], mesuresParTour: number, tours: number): Promise<{ p50: number; p95: number }[]>;
  dureeVerification(entrees: number): Promise<{ ms: number; lectureMs: number; resultat: unknown }>;
  dureesPbkdf2(iterations: number, essais: number): Promise<MesuresPbkdf2>;
}

interface MesuresPbkdf2 {
  webCryptoMs: number | null;
  froidMs: number;
  prechauffageMs: number;
  repliMs: number;
  directMs: number;
  scriptMs: number;
  quatreMs: number;
  moteur: string;
  moteursWorkers: string[];
  memeEmpreinte: boolean;
}
