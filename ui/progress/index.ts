/** The writing-progress panel of the navigator. */
export { ProgressPanel } from './ProgressPanel';
