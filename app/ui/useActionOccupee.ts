import { useCallback, useRef, useState } from 'react';

/**
 * One action at a time: while it runs, `occupe` is true and further calls
 * are dropped, so a double click cannot create two accounts or two samples.
 * The flag is also kept in a ref because two clicks can land before React
 * re-renders with the disabled button.
 */
export function useActionOccupee(): {
  occupe: boolean;
  executer: <T>(action: () => Promise<T>) => Promise<T | undefined>;
} {
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const executer = useCallback(async <T,>(action: () => Promise<T>): Promise<T | undefined> => {
    if (enCours.current) return undefined;
    enCours.current = true;
    setOccupe(true);
    try {
      return await action();
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }, []);
  return { occupe, executer };
}
