/** Reader mode: the whole manuscript as a book. */
export { ReaderMode } from './ReaderMode';
