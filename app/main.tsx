import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import '../assets/styles/base.css';
import '../assets/styles/coquille.css';
import '../assets/styles/ecrans.css';
import { App } from './workspace/App';

const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
