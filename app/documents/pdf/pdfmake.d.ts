// pdfmake ships no types: the browser build and its Roboto font store as this module uses them.
declare module 'pdfmake/build/pdfmake.js' {
  interface DocumentPdfmake {
    getBuffer(): Promise<Uint8Array>;
  }
  interface Pdfmake {
    fonts: Record<string, Record<string, string>>;
    addVirtualFileSystem(vfs: Record<string, string>): void;
    setFonts(fonts: Record<string, Record<string, string>>): void;
    setUrlAccessPolicy(politique: (adresse: string) => boolean): void;
    /** Called with the share of the items drawn (0 to 1) while a document is drawn. */
    setProgressCallback(rappel: (part: number) => void): void;
    createPdf(definition: object): DocumentPdfmake;
  }
  const pdfmake: Pdfmake;
  export default pdfmake;
}

declare module 'pdfmake/build/vfs_fonts.js' {
  const vfs: Record<string, string>;
  export default vfs;
}
