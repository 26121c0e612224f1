// Only the parts of Chart.js the report draws, in a chunk of their own: bars,
// a line over them, two axes, the legend and the tooltips.
import { BarController, BarElement, CategoryScale, Chart, Legend, LineController, LineElement, LinearScale, PointElement, Tooltip } from 'chart.js';

Chart.register(BarController, BarElement, LineController, LineElement, PointElement, CategoryScale, LinearScale, Legend, Tooltip);

export { Chart };

// The charts write in the page's own type rather than the library's list
// (Helvetica Neue, Helvetica, Arial), whose missing families the window would
// look up again for every new size of text it draws.
if (typeof document !== 'undefined' && document.body) Chart.defaults.font.family = getComputedStyle(document.body).fontFamily;
